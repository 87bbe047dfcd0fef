#include "data/ProviderErrors.h"

namespace {

QString ErrorMessage(const QSqlError &error)
{
    const QString databaseText = error.databaseText().trimmed();
    return databaseText.isEmpty() ? error.driverText() : databaseText;
}

bool LooksLikeSqlState(const QString &code)
{
    if (code.size() != 5)
        return false;
    bool allDigits = true;
    for (const QChar c : code) {
        if (!c.isLetterOrNumber())
            return false;
        allDigits = allDigits && c.isDigit();
    }
    // A five-digit number is a message number (FreeTDS uses 20000 and up), not a SQLSTATE.
    return !allDigits;
}

uint32_t ResultCodeForSqlState(const QString &state)
{
    const QString upper = state.toUpper();
    if (upper.startsWith(QLatin1String("08")))
        return ResultCode::Fail;
    if (upper == QLatin1String("42S02"))
        return ResultCode::UnknownTable;
    if (upper.startsWith(QLatin1String("42")))
        return ResultCode::Syntax;
    if (upper.startsWith(QLatin1String("22")))
        return ResultCode::Conversion;
    if (upper.startsWith(QLatin1String("23")))
        return ResultCode::Constraint;
    if (upper == QLatin1String("HYT00") || upper == QLatin1String("HYT01"))
        return ResultCode::Timeout;
    return ResultCode::Fail;
}

uint32_t ResultCodeForMessageNumber(int number, QSqlError::ErrorType type)
{
    switch (number) {
    case 208: // invalid object name
        return ResultCode::UnknownTable;
    case 207: // invalid column name
    case 102: // incorrect syntax near
    case 156: // incorrect syntax near the keyword
    case 170:
        return ResultCode::Syntax;
    case 220: // arithmetic overflow
    case 232:
    case 241: // conversion failed when converting date and/or time
    case 242: // out-of-range datetime value
    case 245: // conversion failed when converting a varchar value to int
    case 248:
    case 8114: // error converting data type
    case 8115: // arithmetic overflow converting
    case 8152: // string or binary data would be truncated
        return ResultCode::Conversion;
    case 515:  // cannot insert NULL
    case 547:  // foreign key or check constraint
    case 2601: // duplicate key in unique index
    case 2627: // primary key or unique constraint
        return ResultCode::Constraint;
    case 1222: // lock request time-out
    case 20003: // FreeTDS: server connection timed out (during a statement)
        return type == QSqlError::ConnectionError ? ResultCode::Fail : ResultCode::Timeout;
    default:
        break;
    }
    // FreeTDS's own client messages (20000 and up) are about the connection.
    if (number >= 20000 && number < 21000)
        return ResultCode::Fail;
    return type == QSqlError::StatementError ? ResultCode::Syntax : ResultCode::Fail;
}

// nativeError: a SQLite result code, primary or extended; message: SQLite's error message.
uint32_t SqliteResultCode(int nativeError, const QString &message)
{
    switch (nativeError & 0xFF) {
    case 1: // SQLITE_ERROR: the message tells an unknown table from the other statement errors
        return message.contains(QLatin1String("no such table"), Qt::CaseInsensitive) ? ResultCode::UnknownTable
                                                                                     : ResultCode::Syntax;
    case 19: // SQLITE_CONSTRAINT
        return ResultCode::Constraint;
    case 20: // SQLITE_MISMATCH
    case 18: // SQLITE_TOOBIG
        return ResultCode::Conversion;
    case 21: // SQLITE_MISUSE: Qt's refusal of several statements in one text
    case 25: // SQLITE_RANGE: a bind index out of range, a fault in the statement
        return ResultCode::Syntax;
    default: // BUSY, LOCKED, NOMEM, READONLY, IOERR, CORRUPT, FULL, CANTOPEN, NOTADB, ...
        return ResultCode::Fail;
    }
}

// nativeError: a SQL Server message number or a FreeTDS client message number, 0 for none;
// sqlState: the SQLSTATE, empty for none. A SQLSTATE decides where there is one.
uint32_t SqlServerResultCode(int nativeError, const QString &sqlState, QSqlError::ErrorType type)
{
    if (!sqlState.isEmpty())
        return ResultCodeForSqlState(sqlState);
    if (nativeError != 0)
        return ResultCodeForMessageNumber(nativeError, type);
    return type == QSqlError::StatementError ? ResultCode::Syntax : ResultCode::Fail;
}

} // namespace

EOleException SqliteError(const QSqlError &error)
{
    bool isNumber = false;
    const int code = error.nativeErrorCode().toInt(&isNumber);
    // For a misuse SQLite's own text is "not an error"; Qt's text says what went wrong.
    const QString message = isNumber && (code & 0xFF) == 21 ? error.driverText() : ErrorMessage(error);
    // Qt's own refusals (a parameter count that does not match, say) come without a code.
    if (!isNumber) {
        const uint32_t resultCode = error.type() == QSqlError::StatementError ? ResultCode::Syntax : ResultCode::Fail;
        return EOleException(message, resultCode);
    }
    return EOleException(message, SqliteResultCode(code, message), code);
}

EOleException SqlServerError(const QSqlError &error)
{
    // Qt's ODBC driver reports one code: the native number of the last diagnostic record, which
    // is a SQL Server or FreeTDS message number. A code in the form of a SQLSTATE is kept as one.
    const QString reported = error.nativeErrorCode();
    int nativeError = 0;
    QString sqlState;
    if (LooksLikeSqlState(reported)) {
        sqlState = reported.toUpper();
    } else {
        bool isNumber = false;
        const int number = reported.toInt(&isNumber);
        if (isNumber)
            nativeError = number;
    }
    return EOleException(ErrorMessage(error), SqlServerResultCode(nativeError, sqlState, error.type()), nativeError,
                         sqlState);
}
