#include "data/sqlite/SqliteProvider.h"

#include "data/ProviderErrors.h"
#include "data/SqlIdentifiers.h"
#include "data/sqlite/SqliteBlankBound.h"
#include "data/sqlite/SqliteDialect.h"
#include "data/sqlite/SqliteHandle.h"
#include "data/sqlite/SqliteSchema.h"
#include "data/sqlite/SqliteStrictSum.h"
#include "data/sqlite/SqliteVersion.h"

#include <QFileInfo>
#include <QUrl>
#include <sqlite3.h>

namespace {

constexpr int SqliteErrorCode = 1;     // SQLITE_ERROR
constexpr int SqliteCantOpenCode = 14; // SQLITE_CANTOPEN

QString ExistingFileUri(const QString &file)
{
    // mode=rw: an existing file opens for writing, a missing one is never created.
    return QStringLiteral("file:") + QString::fromLatin1(QUrl::toPercentEncoding(file, "/"))
           + QStringLiteral("?mode=rw");
}

// SQLite counts every allocation under a global mutex for its memory statistics, which nothing
// here reads; a run allocates for nearly every row it reads. The setting only takes before the
// library's first use in the process; later it is refused and changes nothing.
void SkipMemoryStatistics()
{
    static const int once = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    Q_UNUSED(once);
}

} // namespace

TSqliteProvider::TSqliteProvider(const ProviderTarget &target)
    : TQtSqlProvider(QStringLiteral("QSQLITE"), {QStringLiteral("BEGIN DEFERRED"), QStringLiteral("BEGIN IMMEDIATE"),
                                                 QStringLiteral("COMMIT"), QStringLiteral("ROLLBACK")})
{
    RequireSqliteVersion(sqlite3_libversion_number());
    SkipMemoryStatistics();
    Open(target);
    m_handle = SqliteHandle(Database());
    InstallStrictSum(Database());
    InstallBlankBound(Database());
    // A file that is no database opens without complaint; the first read of its schema tells.
    CheckSchema();
}

TSqliteProvider::~TSqliteProvider() = default;

void TSqliteProvider::Open(const ProviderTarget &target)
{
    const QFileInfo file(target.sqliteFile);
    if (!file.exists() || file.isDir()) {
        throw EOleException(QStringLiteral("Cannot open the database file '%1': it does not exist").arg(target.sqliteFile),
                            ResultCode::Fail, SqliteCantOpenCode);
    }
    QSqlDatabase &db = Database();
    db.setDatabaseName(ExistingFileUri(file.absoluteFilePath()));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(target.busyTimeoutMs));
    if (!db.open())
        throw Error(db.lastError());
}

EOleException TSqliteProvider::Error(const QSqlError &error) const
{
    return SqliteError(error);
}

void TSqliteProvider::CheckSchema()
{
    const ResultSet version = TSqliteStatement(m_handle, QStringLiteral("PRAGMA schema_version")).ReadAll();
    if (version.rows.empty() || version.rows.front().isEmpty())
        throw EOleException(QStringLiteral("PRAGMA schema_version gave no row"), ResultCode::Fail);
    const qint64 current = version.rows.front().front().toLongLong();
    if (current == m_schemaVersion)
        return;

    ForgetSchema();
    m_inserts.Clear();
    m_columns = ReadSqliteColumns(Database());
    m_schemaVersion = current;
}

QString TSqliteProvider::Rewrite(const QString &sql) const
{
    return TranslateToSqlite(sql, m_columns);
}

std::shared_ptr<TableInfo> TSqliteProvider::ReadTableInfo(const QString &table)
{
    std::vector<size_t> keyColumns;
    auto info = ReadColumns(QStringLiteral("SELECT name, type, pk FROM pragma_table_info(?) ORDER BY cid"), table,
                            keyColumns);
    if (info->columns.empty())
        throw EOleException(QStringLiteral("no such table: %1").arg(table), ResultCode::UnknownTable, SqliteErrorCode);
    // Only a sole key column declared exactly INTEGER stands for the rowid, which SQLite generates.
    if (keyColumns.size() == 1) {
        const ColumnInfo &key = info->columns.at(keyColumns.front());
        if (key.declaredType.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
            info->identityColumn = key.name;
    }
    return info;
}

ResultSet TSqliteProvider::RunStatement(const QString &sql)
{
    return TSqliteStatement(m_handle, sql).ReadAll();
}

QVariant TSqliteProvider::RunInsert(const TableInfo &table, const QStringList &columns, const QVector<QVariant> &values)
{
    PreparedInsert &insert = m_inserts.Find(table.name, columns, [&] {
        PreparedInsert made{std::make_unique<TSqliteStatement>(m_handle, InsertStatementText(table.name, columns, QuoteIdentifierDouble)),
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
    const QVector<QVariant> *bound = &values;
    for (int i = 0; i < values.size(); ++i) {
        const int type = values.at(i).metaType().id();
        if (std::size_t(i) >= insert.dateColumns.size() || !insert.dateColumns[std::size_t(i)]
            || (type != QMetaType::QString && type != QMetaType::QDateTime) || values.at(i).isNull())
            continue;
        if (converted.isEmpty())
            bound = &(converted = values);
        converted[i] = type == QMetaType::QDateTime ? QVariant(DateTimeToText(values.at(i).toDateTime()))
                                                    : ParseSqlServerDateText(values.at(i).toString());
    }
    insert.statement->Run(*bound);
    return table.identityColumn.isEmpty() ? QVariant() : QVariant(qlonglong(sqlite3_last_insert_rowid(m_handle)));
}

void TSqliteProvider::LockResource(const QString &)
{
    // BEGIN IMMEDIATE already holds the database's write lock.
}
