#pragma once
// Turns a backend's error into the provider error of the program, with the result code of the
// table in the design note and the backend's own diagnostics kept in their own fields.
#include "base/Exception.h"

#include <QSqlError>

// The error of Qt's SQLite driver; its native code is SQLite's result code, extended where SQLite
// gave one.
EOleException SqliteError(const QSqlError &error);
// The same for a statement run on the connection's own handle: SQLite's result code and message.
EOleException SqliteError(int resultCode, const QString &message);

