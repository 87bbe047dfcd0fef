#pragma once
// Which backend a connection string of OLE DB form stands for, and how to reach it with Qt SQL:
// Provider=SQLite opens a SQLite file; Provider=SQLOLEDB (or SQLOLEDB.1) reaches SQL Server
// through Qt's ODBC driver and the FreeTDS ODBC driver.
#include "data/ConnectionString.h"

#include <QString>

struct ProviderTarget {
    enum class Kind { Sqlite, SqlServer };
    Kind kind;
    QString sqliteFile;           // Kind::Sqlite: the Data Source file
    int busyTimeoutMs = 5000;     // Kind::Sqlite: from an optional "Busy Timeout" key (milliseconds)
    QString odbcConnectString;    // Kind::SqlServer: for Qt's QODBC driver with FreeTDS
    int loginTimeoutSeconds = 15; // from "Connect Timeout" if given
};

// Where the FreeTDS ODBC driver is looked for. unixODBC knows it by the name FreeTDS when its
// driver list holds a [FreeTDS] section; otherwise the driver library is named by its path.
struct FreeTdsDriverLocation {
    QString driverListFile;  // odbcinst.ini
    QString driverLibrary;   // the driver library of Debian's tdsodbc

    // $ODBCINSTINI, else $ODBCSYSINI/odbcinst.ini, else /etc/odbcinst.ini; the library of tdsodbc.
    static FreeTdsDriverLocation System();
};

// The value for the ODBC Driver key, ready to use: "{FreeTDS}" when the driver list has that
// section, the library path when only the library exists, "{FreeTDS}" otherwise (the driver manager then
// reports the missing driver when connecting).
QString FreeTdsDriverValue(const FreeTdsDriverLocation &location);

// Throws EOleException(message, ResultCode::Fail) for a missing or unknown provider, a SQLite
// provider without Data Source, and a port or time-out that is no number.
ProviderTarget ResolveProvider(const TConnectionString &cs);
ProviderTarget ResolveProvider(const TConnectionString &cs, const FreeTdsDriverLocation &driverLocation);
