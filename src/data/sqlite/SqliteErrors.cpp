#include "data/sqlite/SqliteErrors.h"

#include <sqlite3.h>

namespace {

// resultCode: primary or extended; message: SQLite's text.
uint32_t ProviderResultCode(int resultCode, const QString &message)
{
    switch (resultCode & 0xFF) {
    case SQLITE_ERROR: // the message tells an unknown table from the other statement errors
        return message.contains(QLatin1String("no such table"), Qt::CaseInsensitive) ? ResultCode::UnknownTable
                                                                                     : ResultCode::Syntax;
    case SQLITE_CONSTRAINT:
        return ResultCode::Constraint;
    case SQLITE_MISMATCH:
    case SQLITE_TOOBIG:
        return ResultCode::Conversion;
    case SQLITE_MISUSE: // several statements in one text
    case SQLITE_RANGE:  // a bind index out of range, a fault in the statement
        return ResultCode::Syntax;
    default: // BUSY, LOCKED, NOMEM, READONLY, IOERR, CORRUPT, FULL, CANTOPEN, NOTADB, ...
        return ResultCode::Fail;
    }
}

} // namespace

EOleException SqliteError(int resultCode, const QString &message)
{
    return EOleException(message, ProviderResultCode(resultCode, message), resultCode);
}

bool IsFileError(int resultCode)
{
    switch (resultCode & 0xFF) {
    case SQLITE_PERM:
    case SQLITE_BUSY:
    case SQLITE_READONLY:
    case SQLITE_IOERR:
    case SQLITE_CORRUPT:
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
    case SQLITE_PROTOCOL:
    case SQLITE_NOLFS:
    case SQLITE_NOTADB:
        return true;
    default:
        return false;
    }
}

QString CannotOpenFileText(const QString &file, const QString &reason)
{
    return QStringLiteral("无法打开数据库文件 '%1'：%2").arg(file, reason);
}

QString FileErrorText(const QString &file, const QString &reason)
{
    return QStringLiteral("访问数据库文件 '%1' 出错：%2").arg(file, reason);
}
