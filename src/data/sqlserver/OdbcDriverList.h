#pragma once
// The ODBC drivers installed on this machine, by the names the driver manager lists them under
// (SQLDrivers): Windows' own on Windows, unixODBC's elsewhere.
#include <QStringList>

// Throws EOleException(ResultCode::Fail) when the driver manager cannot be asked.
QStringList InstalledOdbcDrivers();
