/*
 * Replaces SQLite's sum on one connection with an aggregate that fails on integer overflow and on
 * a text or blob that is no number. SQLite's own sum would instead count such a text as zero.
 * SumStep keeps an integer total and a real total side by side in SQLite's per-group context.
 * SumFinal returns the integer total unless a real value was met, and NULL for a group with no
 * non-null value.
 */
#include "data/SqliteStrictSum.h"

#include "base/Exception.h"

#include <QSqlDriver>
#include <QVariant>
#include <cstring>
#include <sqlite3.h>

namespace {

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
    sqlite3_result_error(context, message.constData(), int(message.size()));
    sqlite3_result_error_code(context, SQLITE_MISMATCH);
}

void SumStep(sqlite3_context *context, int, sqlite3_value **arguments)
{
    // SQLite zero-fills this context on first request, so every field starts at zero or false. It
    // is null only when memory runs out.
    auto *state = static_cast<SumState *>(sqlite3_aggregate_context(context, sizeof(SumState)));
    // After the first bad value the error is already set, so later rows are skipped and leave it
    // alone.
    if (!state || state->notNumber)
        return;
    // Numeric affinity: a text that reads as a number counts as that number, as SQL Server
    // converts it; any other text or blob is an error.
    switch (sqlite3_value_numeric_type(arguments[0])) {
    case SQLITE_NULL:
        return;
    case SQLITE_INTEGER: {
        const sqlite3_int64 value = sqlite3_value_int64(arguments[0]);
        // The real total is always kept, so a later real value can switch to it. Example: adding 2
        // then 0.5 leaves integerSum 2 and realSum 2.5, and the result is 2.5.
        state->realSum += double(value);
        // Once the sum is approximate or has overflowed, the integer total is no longer used.
        if (!state->approximate && !state->overflow
            && __builtin_add_overflow(state->integerSum, value, &state->integerSum))
            state->overflow = true;
        break;
    }
    case SQLITE_FLOAT:
        state->realSum += sqlite3_value_double(arguments[0]);
        state->approximate = true;
        break;
    default: {
        state->notNumber = true;
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(arguments[0]));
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
    // Size 0 fetches the existing context without allocating one; it is null when no row reached
    // SumStep.
    auto *state = static_cast<SumState *>(sqlite3_aggregate_context(context, 0));
    if (!state || state->count == 0 || state->notNumber)
        return;  // no value: NULL
    // Overflow is tested first, so an overflow followed later by a real value still fails.
    if (state->overflow)
        Fail(context, QByteArrayLiteral("integer overflow"));
    else if (state->approximate)
        sqlite3_result_double(context, state->realSum);
    else
        sqlite3_result_int64(context, state->integerSum);
}

} // namespace

void InstallStrictSum(const QSqlDatabase &db)
{
    // For the SQLite driver, Qt exposes the native handle as a QVariant whose type name is
    // sqlite3*. Any other handle leaves connection null.
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    sqlite3 *connection = nullptr;
    if (handle.isValid() && std::strcmp(handle.typeName(), "sqlite3*") == 0)
        connection = *static_cast<sqlite3 *const *>(handle.constData());
    if (!connection)
        throw EOleException(QStringLiteral("Cannot install the strict SUM: the connection has no SQLite handle"),
                            ResultCode::Fail);
    // Registered for one argument only; a call of sum with another number of arguments is not
    // replaced.
    const int result = sqlite3_create_function_v2(connection, "sum", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                                  nullptr, &SumStep, &SumFinal, nullptr);
    if (result != SQLITE_OK)
        throw EOleException(QStringLiteral("Cannot install the strict SUM: %1").arg(QString::fromUtf8(sqlite3_errmsg(connection))),
                            ResultCode::Fail, sqlite3_extended_errcode(connection));
}
