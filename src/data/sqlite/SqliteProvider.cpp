#include "data/sqlite/SqliteProvider.h"

#include "data/SqlIdentifiers.h"
#include "data/sqlite/SqliteBlankBound.h"
#include "data/sqlite/SqliteDialect.h"
#include "data/sqlite/SqliteSchema.h"
#include "data/sqlite/SqliteStrictSum.h"
#include "data/sqlite/SqliteVersion.h"

#include <sqlite3.h>

namespace {

constexpr int SqliteErrorCode = 1; // SQLITE_ERROR

// The library is checked before it opens anything.
TSqliteConnection OpenVenueFile(const ProviderTarget &target)
{
    RequireSqliteVersion(sqlite3_libversion_number());
    return TSqliteConnection(target.sqliteFile, TSqliteConnection::Access::ExistingReadWrite, target.busyTimeoutMs);
}

} // namespace

TSqliteProvider::TSqliteProvider(const ProviderTarget &target)
    : TProviderBase({QStringLiteral("BEGIN DEFERRED"), QStringLiteral("BEGIN IMMEDIATE"), QStringLiteral("COMMIT"),
                     QStringLiteral("ROLLBACK")}),
      m_connection(OpenVenueFile(target))
{
    // Installed before CheckSchema runs any statement, since rewritten SQL may call blank_bound.
    InstallStrictSum(m_connection.Handle());
    InstallBlankBound(m_connection.Handle());
    // A file that is no database opens without complaint; the first read of its schema tells.
    CheckSchema();
}

TSqliteProvider::~TSqliteProvider() = default;

void TSqliteProvider::CheckSchema()
{
    const ResultSet version = TSqliteStatement(m_connection, QStringLiteral("PRAGMA schema_version")).ReadAll();
    if (version.rows.empty() || version.rows.front().isEmpty())
        throw EOleException(QStringLiteral("PRAGMA schema_version gave no row"), ResultCode::Fail);
    const qint64 current = version.rows.front().front().toLongLong();
    // m_schemaVersion starts at -1, so the constructor's first check rereads the schema unless the
    // file reports that same value.
    if (current == m_schemaVersion)
        return;

    // Cached table information and prepared inserts may refer to columns that changed, so both are
    // dropped before the catalog is reread.
    ForgetSchema();
    m_inserts.Clear();
    m_columns = ReadSqliteColumns(m_connection);
    m_schemaVersion = current;
}

QString TSqliteProvider::Rewrite(const QString &sql) const
{
    return TranslateToSqlite(sql, m_columns);
}

std::shared_ptr<TableInfo> TSqliteProvider::ReadTableInfo(const QString &table)
{
    auto info = std::make_shared<TableInfo>();
    info->name = table;
    std::vector<size_t> keyColumns;
    TSqliteStatement columns(m_connection, QStringLiteral("SELECT name, type, pk FROM pragma_table_info(?) ORDER BY cid"));
    for (const QVector<QVariant> &row : columns.ReadAll({table}).rows) {
        ColumnInfo column;
        column.name = row.at(0).toString();
        column.declaredType = row.at(1).toString();
        column.kind = ClassifyDeclaredType(column.declaredType);
        if (row.at(2).toInt() != 0)
            keyColumns.push_back(info->columns.size());
        info->columns.push_back(std::move(column));
    }
    if (info->columns.empty())
        throw EOleException(QStringLiteral("no such table: %1").arg(table), ResultCode::UnknownTable, SqliteErrorCode);
    // Only a sole key column declared exactly INTEGER stands for the rowid, which SQLite generates.
    if (keyColumns.size() == 1) {
        const ColumnInfo &key = info->columns.at(keyColumns.front());
        // A key declared INT or BIGINT gets no identity column, and neither does a key of two
        // columns.
        if (key.declaredType.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
            info->identityColumn = key.name;
    }
    return info;
}

ResultSet TSqliteProvider::RunStatement(const QString &sql)
{
    return TSqliteStatement(m_connection, sql).ReadAll();
}

QVariant TSqliteProvider::RunInsert(const TableInfo &table, const QStringList &columns, const QVector<QVariant> &values)
{
    // The factory runs only when no statement is cached for this table and column list. It also
    // records, per inserted column, whether it is a date column.
    PreparedInsert &insert = m_inserts.Find(table.name, columns, [&] {
        PreparedInsert made{std::make_unique<TSqliteStatement>(m_connection, InsertStatementText(table.name, columns, QuoteIdentifierDouble)),
                            {}};
        for (const QString &column : columns) {
            const ColumnInfo *info = table.Find(column);
            made.dateColumns.push_back(info && info->kind == ColumnKind::DateTime);
        }
        return made;
    });
    // SQLite keeps whatever text it is given; date columns must hold the stored form that the
    // rewritten comparisons expect.
    QVector<QVariant> converted;
    // The values are copied only when a date value needs converting; otherwise the caller's vector
    // is bound as it is.
    const QVector<QVariant> *bound = &values;
    for (int i = 0; i < values.size(); ++i) {
        const int type = values.at(i).metaType().id();
        // Skipped: positions past the recorded columns, non-date columns, nulls, and values that
        // are neither text nor QDateTime.
        if (std::size_t(i) >= insert.dateColumns.size() || !insert.dateColumns[std::size_t(i)]
            || (type != QMetaType::QString && type != QMetaType::QDateTime) || values.at(i).isNull())
            continue;
        if (converted.isEmpty())
            bound = &(converted = values);
        converted[i] = type == QMetaType::QDateTime ? QVariant(DateTimeToText(values.at(i).toDateTime()))
                                                    : ParseSqlServerDateText(values.at(i).toString());
    }
    insert.statement->Run(*bound);
    // sqlite3_last_insert_rowid gives the rowid of this connection's latest insert. It is returned
    // only when the table has an identity column.
    return table.identityColumn.isEmpty() ? QVariant() : QVariant(qlonglong(sqlite3_last_insert_rowid(m_connection.Handle())));
}

void TSqliteProvider::LockResource(const QString &)
{
    // BEGIN IMMEDIATE already holds the database's write lock.
}
