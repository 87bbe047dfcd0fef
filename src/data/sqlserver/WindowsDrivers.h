#pragma once
// SQL Server through Windows' own ODBC drivers: which of Microsoft's drivers a connection uses and
// the connection string that driver takes. A pure function of the installed drivers' names (as
// SQLDrivers lists them, OdbcDriverList.h) and the parsed connection string, so that it is tested
// on every platform. Where none of them is installed (under Wine, which shows only the host's
// drivers), the FreeTDS path of the other platforms applies.
#include "data/ConnectionString.h"

#include <QString>
#include <QStringList>
#include <optional>

// Microsoft's SQL Server drivers, the newest first, by the names they are installed under. The
// last one ("SQL Server") comes with every Windows.
QStringList MicrosoftSqlServerDrivers();

struct WindowsDriverConnection {
    QString driver;           // the chosen driver's name
    QString connectionString; // for SQLDriverConnectW; the password in it
};

// The newest of Microsoft's drivers among `installed` (compared without regard to case) with the
// string for it, built from Data Source (HOST, HOST\INSTANCE or HOST,PORT, with an optional tcp:
// prefix), Initial Catalog, User ID and Password or Integrated Security, and "Use Encryption for
// Data" with "Trust Server Certificate". Time-outs are not part of the string: every one of these
// drivers takes them as the connection's and the statement's attributes. Nothing when none of the
// drivers is installed. Throws EOleException(ResultCode::Fail) for a port that is no port, an
// encryption setting that is neither true nor false, and encryption asked of the oldest driver,
// which cannot give it.
std::optional<WindowsDriverConnection> ChooseWindowsDriver(const QStringList &installed, const TConnectionString &cs);
