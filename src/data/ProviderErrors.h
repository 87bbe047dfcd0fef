#pragma once
// Turns a backend's error into the provider error of the program, with the result code of the
// table in the design note and the backend's own code kept as the native code.
#include "data/Exception.h"

#include <QSqlError>

// nativeCode: a SQLite result code, primary or extended; message: SQLite's error message.
uint32_t SqliteResultCode(int nativeCode, const QString &message);
EOleException SqliteError(const QSqlError &error);

// nativeCode: a SQL Server message number, a FreeTDS client message number or a SQLSTATE.
uint32_t SqlServerResultCode(const QString &nativeCode, QSqlError::ErrorType type);
EOleException SqlServerError(const QSqlError &error);
