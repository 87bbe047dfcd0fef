#pragma once
// Turns a backend's error into the provider error of the program, with the result code of the
// table in the design note and the backend's own diagnostics kept in their own fields.
#include "base/Exception.h"

#include <QSqlError>

// nativeError: a SQLite result code, primary or extended; message: SQLite's error message.
uint32_t SqliteResultCode(int nativeError, const QString &message);
EOleException SqliteError(const QSqlError &error);

// nativeError: a SQL Server message number or a FreeTDS client message number, 0 for none;
// sqlState: the SQLSTATE, empty for none. A SQLSTATE decides where there is one.
uint32_t SqlServerResultCode(int nativeError, const QString &sqlState, QSqlError::ErrorType type);
EOleException SqlServerError(const QSqlError &error);
