#include "data/sqlite/SqliteSchema.h"

#include "data/ProviderErrors.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// The first column of every index, and every INTEGER PRIMARY KEY, as table, column: what
// SqliteColumns::AddIndexed takes.
const char kIndexedColumnsQuery[] =
    "SELECT m.name, i.name FROM sqlite_master AS m, pragma_index_list(m.name) AS l, pragma_index_info(l.name) AS i "
    "WHERE m.type = 'table' AND i.seqno = 0 "
    "UNION SELECT m.name, c.name FROM sqlite_master AS m, pragma_table_info(m.name) AS c "
    "WHERE m.type = 'table' AND c.pk = 1 AND upper(c.type) = 'INTEGER'";

} // namespace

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

    if (!query.exec(QString::fromLatin1(kIndexedColumnsQuery)))
        throw SqliteError(query.lastError());
    while (query.next())
        columns.AddIndexed(query.value(0).toString(), query.value(1).toString());
    if (query.lastError().isValid())
        throw SqliteError(query.lastError());
    return columns;
}
