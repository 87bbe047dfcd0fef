#include "app/StartupChecks.h"

#include "base/Exception.h"
#include "data/sqlite/SqliteVersion.h"
#include "data/sqlserver/OdbcDrivers.h"
#include "data/sqlserver/SqlServerTarget.h"

#include <QFont>
#include <QStringList>

#include <sqlite3.h>

BackendAvailability AvailableBackends()
{
    BackendAvailability available;
    // The library is linked, so it is there; what can be missing is a version that reads the
    // program's statements.
    available.sqlite = sqlite3_libversion_number() >= kSqliteVersionNeeded;
    available.sqlServer = OdbcDriverRegistered(QLatin1String(FreeTdsDriverName));
    return available;
}

void RequireDatabaseDrivers(const BackendAvailability &available)
{
    if (available.sqlite || available.sqlServer)
        return;
    throw EOleException(QStringLiteral("Error creating object.  Please verify that a database library (libsqlite3-0 %1 or later "
                                       "for SQLite; tdsodbc, registered with unixODBC as %2, for SQL Server) has been "
                                       "properly installed")
                            .arg(SqliteVersionText(kSqliteVersionNeeded), QLatin1String(FreeTdsDriverName)),
                        ResultCode::Fail);
}

void RequireDatabaseDrivers()
{
    RequireDatabaseDrivers(AvailableBackends());
}

void InstallCjkFontSubstitutes()
{
    const QStringList substitutes = {QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Zen Hei"),
                                     QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Serif CJK SC")};
    QFont::insertSubstitutions(QStringLiteral("宋体"), substitutes);
}
