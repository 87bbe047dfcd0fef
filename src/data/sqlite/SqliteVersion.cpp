/*
 * Turns SQLite's version number into dotted text by splitting off its millions, thousands and
 * units (3039000 gives 3.39.0). Throws when a library is older than kSqliteVersionNeeded.
 */
#include "data/sqlite/SqliteVersion.h"

#include "base/Exception.h"

#include <QString>

QString SqliteVersionText(int versionNumber)
{
    return QStringLiteral("%1.%2.%3").arg(versionNumber / 1000000).arg(versionNumber / 1000 % 1000).arg(versionNumber % 1000);
}

void RequireSqliteVersion(int versionNumber)
{
    if (versionNumber >= kSqliteVersionNeeded)
        return;
    throw EOleException(QStringLiteral("The SQLite library is version %1, but the statements need SQLite %2 or later (FULL JOIN)")
                            .arg(SqliteVersionText(versionNumber), SqliteVersionText(kSqliteVersionNeeded)),
                        ResultCode::Fail);
}
