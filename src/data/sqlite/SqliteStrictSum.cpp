#include "data/sqlite/SqliteStrictSum.h"

#include "base/Exception.h"
#include "data/sqlite/DecimalSum.h"
#include "data/sqlite/SqliteFunctions.h"

#include <QVariant>
#include <cstdint>
#include <cstring>
#include <sqlite3.h>

namespace {

struct SumState {
    DecimalSum sum;
    sqlite3_int64 count;
    bool approximate;  // a real value was added: the result is real
    bool notNumber;    // a text or blob that is no number was met: the error is already set
};

// The state lives in SQLite's aggregate memory, zeroed at the first step. That memory is only
// 8-byte aligned, and the sum's 128-bit mantissa needs 16: take room for the alignment and place
// the state at the first suitable address (the same one at every step and at the end).
SumState *StateOf(sqlite3_context *context, bool create)
{
    constexpr std::size_t alignment = alignof(SumState);
    constexpr int room = int(sizeof(SumState) + alignment - 1);
    void *memory = sqlite3_aggregate_context(context, create ? room : 0);
    if (!memory)
        return nullptr;
    const auto address = reinterpret_cast<std::uintptr_t>(memory);
    return reinterpret_cast<SumState *>((address + alignment - 1) & ~std::uintptr_t(alignment - 1));
}

void Fail(sqlite3_context *context, const QByteArray &message)
{
    sqlite3_result_error(context, message.constData(), int(message.size()));
    sqlite3_result_error_code(context, SQLITE_MISMATCH);
}

void FailNotNumber(sqlite3_context *context, sqlite3_value *value)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
    QString shown = QString::fromUtf8(text ? text : "");
    if (shown.size() > 40)
        shown = shown.left(40) + QStringLiteral("...");
    Fail(context, QStringLiteral("'%1' is not a valid number for SUM").arg(shown).toUtf8());
}

void SumStep(sqlite3_context *context, int, sqlite3_value **arguments)
{
    SumState *state = StateOf(context, true);
    if (!state || state->notNumber)
        return;
    // Numeric affinity: a text that reads as a number counts as that number, as SQL Server
    // converts it; any other text or blob is an error.
    switch (sqlite3_value_numeric_type(arguments[0])) {
    case SQLITE_NULL:
        return;
    case SQLITE_INTEGER:
        state->sum.AddInteger(sqlite3_value_int64(arguments[0]));
        break;
    case SQLITE_FLOAT:
        // An infinity (a text such as '1e999' reads as one) is no decimal that could be added.
        if (!state->sum.AddDouble(sqlite3_value_double(arguments[0]))) {
            state->notNumber = true;
            FailNotNumber(context, arguments[0]);
            return;
        }
        state->approximate = true;
        break;
    default:
        state->notNumber = true;
        FailNotNumber(context, arguments[0]);
        return;
    }
    ++state->count;
}

void SumFinal(sqlite3_context *context)
{
    SumState *state = StateOf(context, false);
    if (!state)
        return;  // no row: NULL
    // No value gives NULL; after a text that is no number the error is set already.
    if (state->count > 0 && !state->notNumber) {
        int64_t whole = 0;
        if (state->approximate)
            sqlite3_result_double(context, state->sum.Nearest());
        else if (state->sum.ToInt64(&whole))
            sqlite3_result_int64(context, whole);
        else
            Fail(context, QByteArrayLiteral("integer overflow"));
    }
    // SQLite calls the final step for every aggregate it started, also when a statement stops early.
    state->sum.Release();
}

} // namespace

int CreateStrictSum(sqlite3 *connection)
{
    return sqlite3_create_function_v2(connection, "sum", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr,
                                      &SumStep, &SumFinal, nullptr);
}

void InstallStrictSum(sqlite3 *connection)
{
    InstallSqliteFunctions(connection, QStringLiteral("the strict SUM"), &CreateStrictSum);
}
