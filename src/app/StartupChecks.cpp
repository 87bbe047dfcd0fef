#include "app/StartupChecks.h"

#include "base/Exception.h"

#include <QFont>
#include <QSqlDatabase>
#include <QStringList>

void RequireDatabaseDrivers()
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))
        || !QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC"))) {
        throw EOleException(QStringLiteral("Error creating object.  Please verify that the Qt SQL drivers "
                                           "for SQLite and ODBC have been properly installed"),
                            0x80004005u);
    }
}

void InstallCjkFontSubstitutes()
{
    const QStringList substitutes = {QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Zen Hei"),
                                     QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Serif CJK SC")};
    QFont::insertSubstitutions(QStringLiteral("宋体"), substitutes);
}
