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
    // Kind::SqlServer, for Qt's QODBC driver. Qt 6.4 builds the string it hands to the driver as
    // odbcConnectString + ";PWD=" + odbcLogin, and switches to a file DSN when the first part
    // holds ".dsn" anywhere: so the first part holds only the driver and its fixed settings, and
    // every value that comes from the connection string travels in the second, which Qt passes on
    // unread (see OdbcConnectStringAsSent).
    QString odbcConnectString;    // QSqlDatabase::setDatabaseName
    QString odbcLogin;            // QSqlDatabase::setPassword
    QString odbcDriver;           // the unixODBC driver name the string names
    int statementTimeoutSeconds = 30;
    int loginTimeoutSeconds = 15; // from "Connect Timeout" if given
};

// The unixODBC driver that scripts/setup registers (odbcinst) for Debian's tdsodbc.
inline constexpr char FreeTdsDriverName[] = "FreeTDS";

// The text the driver receives for a SQL Server target: what QODBC makes of the two parts.
QString OdbcConnectStringAsSent(const ProviderTarget &target);

// Throws EOleException(message, ResultCode::Fail) for a missing or unknown provider, a SQLite
// provider without Data Source, a port or time-out that is no number, and a value the FreeTDS
// driver cannot be given (one holding "};").
ProviderTarget ResolveProvider(const TConnectionString &cs);
