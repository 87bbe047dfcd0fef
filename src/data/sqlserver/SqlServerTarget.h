#pragma once
// How a connection string of OLE DB form for SQL Server (Provider=SQLOLEDB) reaches the server:
// the one connection string that SQLDriverConnectW hands to the FreeTDS ODBC driver, and the
// time-outs of the connection.
#include "data/ConnectionString.h"

#include <QString>

// The unixODBC driver that the package and scripts/setup register (odbcinst) for Debian's tdsodbc.
inline constexpr char FreeTdsDriverName[] = "FreeTDS";

struct SqlServerTarget {
    QString driver;               // the unixODBC driver name that connectString names
    QString connectString;        // for SQLDriverConnectW, password included
    int statementTimeoutSeconds = 30;
    int loginTimeoutSeconds = 15;
};

// The target of a connection string whose provider is SQL Server; loginTimeoutSeconds is what the
// string's "Connect Timeout" gave (ResolveProvider reads it). "Use Encryption for Data" sets the
// driver's encryption: True require, False off, none request. Throws EOleException(Fail) for a
// port that is no port, an encryption that is neither true nor false, and a value the FreeTDS
// driver cannot be given (one holding "};").
SqlServerTarget ResolveSqlServerTarget(const TConnectionString &cs, int loginTimeoutSeconds);
