#include "data/ProviderErrors.h"

namespace {

QString ErrorMessage(const QSqlError &error)
{
    const QString databaseText = error.databaseText().trimmed();
    return databaseText.isEmpty() ? error.driverText() : databaseText;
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
    return SqliteError(code, message);
}

EOleException SqliteError(int resultCode, const QString &message)
{
    return EOleException(message, SqliteResultCode(resultCode, message), resultCode);
}
