/*
 * Gets the sqlite3 handle that Qt's SQLite driver keeps behind a QSqlDatabase, either as nullptr
 * or as a thrown Fail, and registers SQL functions on that handle.
 */
#include "data/sqlite/SqliteHandle.h"

#include "base/Exception.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>
#include <cstring>
#include <sqlite3.h>

sqlite3 *SqliteHandleOf(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    // Qt's driver hands the handle over in a QVariant of type "sqlite3*". Any other type name
    // means another driver, so no pointer is read out of it.
    if (!handle.isValid() || std::strcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

sqlite3 *SqliteHandle(const QSqlDatabase &db)
{
    sqlite3 *connection = SqliteHandleOf(db);
    if (!connection)
        throw EOleException(QStringLiteral("The SQLite connection has no handle"), ResultCode::Fail);
    return connection;
}

void InstallSqliteFunctions(const QSqlDatabase &db, const QString &what, int (*create)(sqlite3 *))
{
    sqlite3 *connection = SqliteHandleOf(db);
    if (!connection)
        throw EOleException(QStringLiteral("Cannot install %1: the connection has no SQLite handle").arg(what), ResultCode::Fail);
    // The extended result code stays with SQLite's message as the native error.
    if (create(connection) != SQLITE_OK)
        throw EOleException(QStringLiteral("Cannot install %1: %2").arg(what, QString::fromUtf8(sqlite3_errmsg(connection))),
                            ResultCode::Fail, sqlite3_extended_errcode(connection));
}
