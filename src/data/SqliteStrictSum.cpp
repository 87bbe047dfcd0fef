#include "data/SqliteStrictSum.h"

#include <QSqlDriver>
#include <QVariant>
#include <cstring>
#include <dlfcn.h>
#include <sqlite3.h>

namespace {

// The driver plugin links the SQLite library; the core does not, so its entry points are looked
// up in the copy the plugin has loaded.
struct SqliteApi {
    decltype(&sqlite3_create_function_v2) createFunction = nullptr;
    decltype(&sqlite3_aggregate_context) aggregateContext = nullptr;
    decltype(&sqlite3_value_numeric_type) numericType = nullptr;
    decltype(&sqlite3_value_int64) valueInt64 = nullptr;
    decltype(&sqlite3_value_double) valueDouble = nullptr;
    decltype(&sqlite3_value_text) valueText = nullptr;
    decltype(&sqlite3_result_error) resultError = nullptr;
    decltype(&sqlite3_result_error_code) resultErrorCode = nullptr;
    decltype(&sqlite3_result_int64) resultInt64 = nullptr;
    decltype(&sqlite3_result_double) resultDouble = nullptr;

    bool Complete() const
    {
        return createFunction && aggregateContext && numericType && valueInt64 && valueDouble && valueText
               && resultError && resultErrorCode && resultInt64 && resultDouble;
    }
};

template <typename Function>
void Resolve(void *library, const char *name, Function &target)
{
    target = reinterpret_cast<Function>(dlsym(library, name));
}

const SqliteApi &Api()
{
    static const SqliteApi api = [] {
        SqliteApi found;
        void *library = dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_NOLOAD);
        if (!library)
            library = RTLD_DEFAULT;
        Resolve(library, "sqlite3_create_function_v2", found.createFunction);
        Resolve(library, "sqlite3_aggregate_context", found.aggregateContext);
        Resolve(library, "sqlite3_value_numeric_type", found.numericType);
        Resolve(library, "sqlite3_value_int64", found.valueInt64);
        Resolve(library, "sqlite3_value_double", found.valueDouble);
        Resolve(library, "sqlite3_value_text", found.valueText);
        Resolve(library, "sqlite3_result_error", found.resultError);
        Resolve(library, "sqlite3_result_error_code", found.resultErrorCode);
        Resolve(library, "sqlite3_result_int64", found.resultInt64);
        Resolve(library, "sqlite3_result_double", found.resultDouble);
        return found;
    }();
    return api;
}

struct SumState {
    sqlite3_int64 integerSum;
    double realSum;
    sqlite3_int64 count;
    bool approximate;  // a real value was added: the result is real
    bool overflow;
    bool notNumber;    // a text or blob that is no number was met: the error is already set
};

void Fail(sqlite3_context *context, const QByteArray &message)
{
    const SqliteApi &api = Api();
    api.resultError(context, message.constData(), int(message.size()));
    api.resultErrorCode(context, SQLITE_MISMATCH);
}

void SumStep(sqlite3_context *context, int, sqlite3_value **arguments)
{
    const SqliteApi &api = Api();
    auto *state = static_cast<SumState *>(api.aggregateContext(context, sizeof(SumState)));
    if (!state || state->notNumber)
        return;
    // Numeric affinity: a text that reads as a number counts as that number, as SQL Server
    // converts it; any other text or blob is an error.
    switch (api.numericType(arguments[0])) {
    case SQLITE_NULL:
        return;
    case SQLITE_INTEGER: {
        const sqlite3_int64 value = api.valueInt64(arguments[0]);
        state->realSum += double(value);
        if (!state->approximate && !state->overflow
            && __builtin_add_overflow(state->integerSum, value, &state->integerSum))
            state->overflow = true;
        break;
    }
    case SQLITE_FLOAT:
        state->realSum += api.valueDouble(arguments[0]);
        state->approximate = true;
        break;
    default: {
        state->notNumber = true;
        const auto *text = reinterpret_cast<const char *>(api.valueText(arguments[0]));
        QString shown = QString::fromUtf8(text ? text : "");
        if (shown.size() > 40)
            shown = shown.left(40) + QStringLiteral("...");
        Fail(context, QStringLiteral("'%1' is not a valid number for SUM").arg(shown).toUtf8());
        return;
    }
    }
    ++state->count;
}

void SumFinal(sqlite3_context *context)
{
    const SqliteApi &api = Api();
    auto *state = static_cast<SumState *>(api.aggregateContext(context, 0));
    if (!state || state->count == 0 || state->notNumber)
        return;  // no value: NULL
    if (state->overflow)
        Fail(context, QByteArrayLiteral("integer overflow"));
    else if (state->approximate)
        api.resultDouble(context, state->realSum);
    else
        api.resultInt64(context, state->integerSum);
}

} // namespace

bool InstallStrictSum(const QSqlDatabase &db)
{
    const SqliteApi &api = Api();
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!api.Complete() || !handle.isValid() || std::strcmp(handle.typeName(), "sqlite3*") != 0)
        return false;
    sqlite3 *connection = *static_cast<sqlite3 *const *>(handle.constData());
    if (!connection)
        return false;
    return api.createFunction(connection, "sum", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr,
                              &SumStep, &SumFinal, nullptr)
           == SQLITE_OK;
}
