#include "app/StartupChecks.h"

#include "base/Exception.h"

#include <QFont>
#include <QSqlDatabase>
#include <QStringList>

void RequireDatabaseDrivers()
{
    // One driver is enough to start: a venue on SQL Server needs no SQLite driver and a demo on a
    // file needs no ODBC driver. The missing one fails when it is used, naming its package.
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))
        && !QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC"))) {
        throw EOleException(QStringLiteral("Error creating object.  Please verify that a Qt SQL driver "
                                           "(libqt6sql6-sqlite for SQLite, libqt6sql6-odbc for SQL Server) "
                                           "has been properly installed"),
                            0x80004005u);
    }
}

void InstallCjkFontSubstitutes()
{
    const QStringList substitutes = {QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Zen Hei"),
                                     QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Serif CJK SC")};
    QFont::insertSubstitutions(QStringLiteral("宋体"), substitutes);
}
