#pragma once
// The ODBC drivers that unixODBC knows, as its driver list (odbcinst.ini, odbcinst -q -d) names
// them: the SQL Server backend's driver is usable only when registered there.
#include <QString>

// Whether unixODBC knows a driver by this name (compared without regard to case).
bool OdbcDriverRegistered(const QString &name);

// Throws EDriverMissing naming the packages to install when the SQL Server driver `name` is not
// registered.
void RequireSqlServerDriver(const QString &name);
