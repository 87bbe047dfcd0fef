#pragma once
// Turns a backend's error into the provider error of the program, with the result code of the
// table in the design note and the backend's own diagnostics kept in their own fields.
#include "base/Exception.h"

#include <QSqlError>

// The error of Qt's ODBC driver over FreeTDS, which the SQL Server backend meets only when it
// connects (its statements read their own records, see OdbcDiagnostics.h); its native code is a
// SQL Server message number, a FreeTDS client message number, or a SQLSTATE, mapped by the same
// table.
EOleException SqlServerError(const QSqlError &error);
