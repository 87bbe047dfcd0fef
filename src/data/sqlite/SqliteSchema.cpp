/*
 * Reads the schema through two queries on the connection: the first lists each column of every
 * table and view with its declared type, the second each table's first indexed columns and INTEGER
 * PRIMARY KEY columns. Their rows go into SqliteColumns through Add and AddIndexed, in that order.
 */
#include "data/sqlite/SqliteSchema.h"

#include "data/sqlite/SqliteStatement.h"

namespace {

const char kColumnsQuery[] =
    "SELECT c.name, c.type FROM sqlite_master AS m, pragma_table_info(m.name) AS c WHERE m.type IN ('table', 'view')";

// The first column of every index, and every INTEGER PRIMARY KEY, as table, column: what
// SqliteColumns::AddIndexed takes.
const char kIndexedColumnsQuery[] =
    "SELECT m.name, i.name FROM sqlite_master AS m, pragma_index_list(m.name) AS l, pragma_index_info(l.name) AS i "
    "WHERE m.type = 'table' AND i.seqno = 0 "
    "UNION SELECT m.name, c.name FROM sqlite_master AS m, pragma_table_info(m.name) AS c "
    "WHERE m.type = 'table' AND c.pk = 1 AND upper(c.type) = 'INTEGER'";

} // namespace

SqliteColumns ReadSqliteColumns(const TSqliteConnection &connection)
{
    SqliteColumns columns;
    for (const QVector<QVariant> &row : TSqliteStatement(connection, QString::fromLatin1(kColumnsQuery)).ReadAll().rows)
        columns.Add(row.at(0).toString(), row.at(1).toString());
    for (const QVector<QVariant> &row : TSqliteStatement(connection, QString::fromLatin1(kIndexedColumnsQuery)).ReadAll().rows)
        columns.AddIndexed(row.at(0).toString(), row.at(1).toString());
    return columns;
}
