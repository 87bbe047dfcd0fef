/*
 * Reads each column's name and declared type for every table and view listed in sqlite_master,
 * then the indexed columns from a second query, all into one SqliteColumns for the dialect
 * rewrite. A failure at exec or while stepping through rows throws the driver's error.
 */
#include "data/SqliteSchema.h"

#include "data/ProviderErrors.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

SqliteColumns ReadSqliteColumns(const QSqlDatabase &db)
{
    SqliteColumns columns;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT c.name, c.type FROM sqlite_master AS m, pragma_table_info(m.name) AS c "
                                   "WHERE m.type IN ('table', 'view')")))
        throw SqliteError(query.lastError());
    while (query.next())
        columns.Add(query.value(0).toString(), query.value(1).toString());
    if (query.lastError().isValid())
        throw SqliteError(query.lastError());

    if (!query.exec(QString::fromLatin1(kSqliteIndexedColumnsQuery)))
        throw SqliteError(query.lastError());
    while (query.next())
        columns.AddIndexed(query.value(0).toString(), query.value(1).toString());
    if (query.lastError().isValid())
        throw SqliteError(query.lastError());
    return columns;
}
