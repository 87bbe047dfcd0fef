/*
 * Turns a connection string into an open backend and reports which backends this machine could
 * use. OpenBackend parses the string, lets ResolveProvider choose the kind, and builds the SQLite
 * or the ODBC provider; for SQL Server the target is resolved further from the parsed string
 * together with the login timeout.
 */
#include "data/Backends.h"

#include "base/Exception.h"
#include "data/ConnectionString.h"
#include "data/ProviderTarget.h"
#include "data/sqlite/SqliteProvider.h"
#include "data/sqlite/SqliteVersion.h"
#include "data/sqlserver/OdbcDrivers.h"
#include "data/sqlserver/OdbcProvider.h"
#include "data/sqlserver/SqlServerTarget.h"

#include <sqlite3.h>

std::unique_ptr<IProvider> OpenBackend(const QString &connectionString)
{
    const TConnectionString cs = TConnectionString::Parse(connectionString);
    const ProviderTarget target = ResolveProvider(cs);
    switch (target.kind) {
    case ProviderTarget::Kind::Sqlite:
        return std::make_unique<TSqliteProvider>(target);
    case ProviderTarget::Kind::SqlServer:
        return std::make_unique<TOdbcProvider>(ResolveSqlServerTarget(cs, target.loginTimeoutSeconds));
    }
    // Reached only when the kind holds a value outside the cases listed above.
    throw EOleException(QStringLiteral("未知的数据提供程序"), ResultCode::Fail);
}

BackendAvailability AvailableBackends()
{
    BackendAvailability available;
    // The library is linked, so it is there; what can be missing is a version that reads the
    // program's statements.
    available.sqlite = sqlite3_libversion_number() >= kSqliteVersionNeeded;
    // Checks only that the driver manager lists the driver, not that any server can be reached.
    available.sqlServer = OdbcDriverRegistered(QLatin1String(FreeTdsDriverName));
    return available;
}

QString MissingBackendsText()
{
    return QStringLiteral("libsqlite3-0 %1 or later for SQLite; tdsodbc, registered with unixODBC as %2, for SQL Server")
        .arg(SqliteVersionText(kSqliteVersionNeeded), QLatin1String(FreeTdsDriverName));
}
