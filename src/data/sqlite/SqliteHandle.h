#pragma once
// The sqlite3 handle behind a connection of Qt's SQLite driver, for what Qt's API does not reach:
// the program's own SQL functions and the statements run on the handle itself.
#include <QString>

class QSqlDatabase;
struct sqlite3;

// nullptr when the connection has none (not open, or another driver's).
sqlite3 *SqliteHandleOf(const QSqlDatabase &db);
// The same for a connection that must have one: throws EOleException(Fail) when it has none.
sqlite3 *SqliteHandle(const QSqlDatabase &db);

// Registers functions on the connection through `create` (which returns SQLite's result code).
// Throws EOleException(Fail) "Cannot install <what>: ..." when the connection has no handle or
// SQLite refuses.
void InstallSqliteFunctions(const QSqlDatabase &db, const QString &what, int (*create)(sqlite3 *));
