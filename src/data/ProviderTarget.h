#pragma once
// Which backend a connection string of OLE DB form stands for: Provider=SQLite opens a SQLite
// file; Provider=SQLOLEDB (or SQLOLEDB.1) reaches SQL Server, whose backend reads the rest of the
// string itself (data/sqlserver/SqlServerTarget.h).
#include "data/ConnectionString.h"

#include <QString>

struct ProviderTarget {
    enum class Kind { Sqlite, SqlServer };
    Kind kind;
    QString sqliteFile;           // Kind::Sqlite: the Data Source file
    int busyTimeoutMs = 5000;     // Kind::Sqlite: from an optional "Busy Timeout" key (milliseconds)
    int loginTimeoutSeconds = 15; // from "Connect Timeout" if given
};

// Throws EOleException(message, ResultCode::Fail) for a missing or unknown provider, a SQLite
// provider without Data Source, and a time-out that is no number.
ProviderTarget ResolveProvider(const TConnectionString &cs);
