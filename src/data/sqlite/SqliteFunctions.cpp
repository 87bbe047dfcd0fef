/*
 * Registers a group of SQL functions on a raw SQLite connection and turns any failure into an
 * exception.
 */
#include "data/sqlite/SqliteFunctions.h"

#include "base/Exception.h"

#include <sqlite3.h>

void InstallSqliteFunctions(sqlite3 *connection, const QString &what, int (*create)(sqlite3 *))
{
    if (!connection)
        throw EOleException(QStringLiteral("Cannot install %1: there is no SQLite connection").arg(what), ResultCode::Fail);
    // SQLite's message joins the text, and the connection's extended result code becomes the
    // native error.
    if (create(connection) != SQLITE_OK)
        throw EOleException(QStringLiteral("Cannot install %1: %2").arg(what, QString::fromUtf8(sqlite3_errmsg(connection))),
                            ResultCode::Fail, sqlite3_extended_errcode(connection));
}
