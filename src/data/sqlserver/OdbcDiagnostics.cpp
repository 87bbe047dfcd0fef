#include "data/sqlserver/OdbcDiagnostics.h"

#include <QStringList>

#include <sql.h>
#include <sqlext.h>

namespace {

// SQL Server's "The statement has been terminated": it follows the error that ended the statement.
constexpr int StatementTerminated = 3621;
// SQL Server's "Login failed for user": it follows the error that says why, when there is one.
constexpr int LoginFailed = 18456;

bool IsWarning(const OdbcDiagRecord &record)
{
    return record.sqlState.startsWith(QLatin1String("01")) || record.sqlState.startsWith(QLatin1String("00"));
}

bool ReportsError(const OdbcDiagRecord &record)
{
    return !IsWarning(record) && record.nativeError != StatementTerminated;
}

// Message numbers of SQL Server (and of FreeTDS's client library, 20000 and up) whose meaning
// does not depend on the state the driver attached.
bool CodeForNativeNumber(int number, uint32_t *code)
{
    switch (number) {
    case 2627: // violation of a primary key or unique constraint
    case 2601: // duplicate key in a unique index
    case 547:  // foreign key or check constraint
    case 515:  // NULL into a NOT NULL column
        *code = ResultCode::Constraint;
        return true;
    case 8152: // string or binary data would be truncated
    case 2628: // the same, naming the column (SQL Server 2019 and later)
    case 8115: // arithmetic overflow converting
    case 241:  // conversion failed when converting date and/or time from a character string
    case 242:  // out-of-range datetime value
    case 245:  // conversion failed when converting a varchar value to int
    case 8114: // error converting data type
    case 220:  // arithmetic overflow for a data type
    case 232:
    case 248:
        *code = ResultCode::Conversion;
        return true;
    case 1222: // lock request time-out period exceeded
        *code = ResultCode::Timeout;
        return true;
    case 1205: // chosen as deadlock victim: the server has rolled the transaction back
        *code = ResultCode::Fail;
        return true;
    case 208: // invalid object name
        *code = ResultCode::UnknownTable;
        return true;
    case 102: // incorrect syntax near
    case 156: // incorrect syntax near the keyword
    case 170:
    case 207: // invalid column name
        *code = ResultCode::Syntax;
        return true;
    default:
        break;
    }
    if (number >= 20000 && number < 21000) { // FreeTDS's own messages are about the connection
        *code = ResultCode::Fail;
        return true;
    }
    return false;
}

bool CodeForSqlState(const QString &state, uint32_t *code)
{
    const QString upper = state.toUpper();
    if (upper == QLatin1String("HYT00") || upper == QLatin1String("S1T00")) {
        *code = ResultCode::Timeout;
        return true;
    }
    // 08: the connection is gone or was never made; HYT01: the login timed out; 40001: deadlock.
    if (upper.startsWith(QLatin1String("08")) || upper == QLatin1String("HYT01") || upper == QLatin1String("40001")) {
        *code = ResultCode::Fail;
        return true;
    }
    if (upper == QLatin1String("42S02") || upper == QLatin1String("S0002")) {
        *code = ResultCode::UnknownTable;
        return true;
    }
    if (upper.startsWith(QLatin1String("42")) || upper.startsWith(QLatin1String("37")) || upper.startsWith(QLatin1String("S0"))) {
        *code = ResultCode::Syntax;
        return true;
    }
    if (upper.startsWith(QLatin1String("22"))) {
        *code = ResultCode::Conversion;
        return true;
    }
    if (upper.startsWith(QLatin1String("23"))) {
        *code = ResultCode::Constraint;
        return true;
    }
    return false;
}

} // namespace

std::vector<OdbcDiagRecord> ReadDiagRecords(short handleType, void *handle)
{
    std::vector<OdbcDiagRecord> records;
    if (!handle)
        return records;
    for (SQLSMALLINT number = 1;; ++number) {
        SQLWCHAR state[SQL_SQLSTATE_SIZE + 1] = {};
        SQLINTEGER nativeError = 0;
        std::vector<SQLWCHAR> message(512);
        SQLSMALLINT messageLength = 0;
        SQLRETURN r = SQLGetDiagRecW(handleType, handle, number, state, &nativeError, message.data(),
                                     SQLSMALLINT(message.size()), &messageLength);
        if (r == SQL_SUCCESS_WITH_INFO && messageLength >= SQLSMALLINT(message.size())) {
            message.resize(size_t(messageLength) + 1);
            r = SQLGetDiagRecW(handleType, handle, number, state, &nativeError, message.data(),
                               SQLSMALLINT(message.size()), &messageLength);
        }
        if (!SQL_SUCCEEDED(r))
            break;
        const qsizetype length = qMin<qsizetype>(messageLength, qsizetype(message.size()) - 1);
        records.push_back({QString::fromUtf16(reinterpret_cast<const char16_t *>(state)).left(SQL_SQLSTATE_SIZE),
                           int(nativeError),
                           QString::fromUtf16(reinterpret_cast<const char16_t *>(message.data()), qMax<qsizetype>(length, 0))});
    }
    return records;
}

const OdbcDiagRecord *DecisiveRecord(const std::vector<OdbcDiagRecord> &records)
{
    for (const OdbcDiagRecord &record : records) {
        if (ReportsError(record))
            return &record;
    }
    for (const OdbcDiagRecord &record : records) {
        if (!IsWarning(record))
            return &record;
    }
    return records.empty() ? nullptr : &records.front();
}

uint32_t SqlServerResultCode(const OdbcDiagRecord &record, bool statementError)
{
    uint32_t code = 0;
    if (CodeForNativeNumber(record.nativeError, &code) || CodeForSqlState(record.sqlState, &code))
        return code;
    return statementError ? ResultCode::Syntax : ResultCode::Fail;
}

EOleException SqlServerDiagError(const std::vector<OdbcDiagRecord> &records, bool statementError,
                                 const QString &whatFailed)
{
    const OdbcDiagRecord *decisive = DecisiveRecord(records);
    if (!decisive)
        return EOleException(whatFailed, statementError ? ResultCode::Syntax : ResultCode::Fail);
    QStringList messages{decisive->message};
    for (const OdbcDiagRecord &record : records) {
        if (&record != decisive && !IsWarning(record) && !messages.contains(record.message))
            messages << record.message;
    }
    return EOleException(messages.join(QLatin1Char('\n')), SqlServerResultCode(*decisive, statementError), decisive->nativeError,
                         decisive->sqlState);
}

EOleException OdbcConnectError(const std::vector<OdbcDiagRecord> &records, const QString &whatFailed)
{
    // A server's reason for refusing the login goes before its "Login failed", which FreeTDS
    // ranks first for its higher severity.
    std::vector<OdbcDiagRecord> ranked;
    for (const OdbcDiagRecord &record : records) {
        if (record.nativeError != 0 && record.nativeError != LoginFailed && ReportsError(record))
            ranked.push_back(record);
    }
    for (const OdbcDiagRecord &record : records) {
        if (!(record.nativeError != 0 && record.nativeError != LoginFailed && ReportsError(record)))
            ranked.push_back(record);
    }
    const EOleException reported = SqlServerDiagError(ranked, false, whatFailed);
    return EOleException(reported.Message(), ResultCode::Fail, reported.NativeError(), reported.SqlState());
}

EOleException OdbcConnectionLostError(const std::vector<OdbcDiagRecord> &records)
{
    QStringList messages{QStringLiteral("与数据库服务器的连接已断开；下次使用时将重新连接。")};
    for (const OdbcDiagRecord &record : records) {
        if (!record.message.isEmpty() && !messages.contains(record.message))
            messages << record.message;
    }
    return EOleException(messages.join(QLatin1Char('\n')), ResultCode::Fail, 0, QStringLiteral("08S01"));
}

EOleException OdbcStatementTimeoutError(int seconds)
{
    return EOleException(QStringLiteral("语句执行超过 %1 秒，已取消。").arg(seconds), ResultCode::Timeout, 0, QStringLiteral("HYT00"));
}
