/*
 * On Windows, picks among the installed ODBC drivers through ChooseWindowsDriver.
 */
#include "data/sqlserver/NativeDrivers.h"

#include "data/sqlserver/OdbcDriverList.h"

std::optional<WindowsDriverConnection> NativeSqlServerDriver(const TConnectionString &cs)
{
    return ChooseWindowsDriver(InstalledOdbcDrivers(), cs);
}
