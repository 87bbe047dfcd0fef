#include "data/SqliteProvider.h"

#include "data/ProviderErrors.h"
#include "data/SqlIdentifiers.h"
#include "data/ResultFetch.h"
#include "data/SqliteDialect.h"
#include "data/SqliteSchema.h"
#include "data/SqliteStrictSum.h"
#include "data/SqliteVersion.h"

#include <QFileInfo>
#include <QSqlError>
#include <QUrl>
#include <sqlite3.h>

namespace {

// SQLite result codes, given as text for the native error of the exceptions raised here rather
// than by the driver.
constexpr char SqliteErrorCode[] = "1";     // SQLITE_ERROR
constexpr char SqliteCantOpenCode[] = "14"; // SQLITE_CANTOPEN

// Example: /data/v a.db becomes file:/data/v%20a.db?mode=rw. Percent-encoding keeps the slashes
// but escapes spaces, ? and #, so no part of the path can be read as a URI query or fragment.
QString ExistingFileUri(const QString &file)
{
    // mode=rw: an existing file opens for writing, a missing one is never created.
    return QStringLiteral("file:") + QString::fromLatin1(QUrl::toPercentEncoding(file, "/"))
           + QStringLiteral("?mode=rw");
}

} // namespace

TSqliteProvider::TSqliteProvider(const ProviderTarget &target)
    : m_connection(QStringLiteral("QSQLITE")), m_db(m_connection.Database())
{
    // Checked before opening, so a missing file fails with SQLITE_CANTOPEN and a plain message; a
    // directory is treated the same as a missing file.
    const QFileInfo file(target.sqliteFile);
    if (!file.exists() || file.isDir()) {
        throw EOleException(QStringLiteral("Cannot open the database file '%1': it does not exist").arg(target.sqliteFile),
                            ResultCode::Fail, QString::fromLatin1(SqliteCantOpenCode));
    }
    m_db.setDatabaseName(ExistingFileUri(file.absoluteFilePath()));
    // QSQLITE_OPEN_URI makes the driver read the database name as a URI, which is what lets
    // mode=rw take effect. The busy time-out is how long a statement waits for a lock that another
    // connection holds.
    m_db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(target.busyTimeoutMs));
    RequireSqliteVersion(sqlite3_libversion_number());
    if (!m_db.open())
        throw SqliteError(m_db.lastError());
    // Needs the native handle of the now open connection, and replaces SQLite's built-in sum on
    // this connection only.
    InstallStrictSum(m_db);
    // A file that is no database opens without complaint; the first read of its schema tells.
    RefreshSchemaIfChanged();
}

TSqliteProvider::~TSqliteProvider() = default;

// Comparing schema_version costs one query per call instead of a full reread of the columns.
// m_schemaVersion starts at -1, so the call in the constructor reads the columns.
void TSqliteProvider::RefreshSchemaIfChanged()
{
    QSqlQuery version(m_db);
    version.setForwardOnly(true);
    if (!version.exec(QStringLiteral("PRAGMA schema_version")) || !version.next())
        throw SqliteError(version.lastError());
    const qint64 current = version.value(0).toLongLong();
    version.finish();
    if (current == m_schemaVersion)
        return;

    // Table descriptions and prepared inserts may name columns that the change removed.
    // m_lastInsert points into m_insertStatements, so it is cleared with the map and never left
    // dangling.
    m_tables.clear();
    m_lastInsert = {};
    m_insertStatements.clear();
    m_columns = ReadSqliteColumns(m_db);
    // Stored only after ReadSqliteColumns succeeds, so a read that throws leaves the old version
    // in place and is tried again on the next call.
    m_schemaVersion = current;
}

void TSqliteProvider::RunPlain(const QString &sql)
{
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!query.exec(sql))
        throw SqliteError(query.lastError());
}

ResultSet TSqliteProvider::Execute(const QString &sql)
{
    RefreshSchemaIfChanged();
    // The rewrite needs the current date columns to convert date texts compared with them.
    const QString translated = TranslateToSqlite(sql, m_columns);
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!query.exec(translated))
        throw SqliteError(query.lastError());
    ResultSet result;
    // An error met while stepping through the rows is reported the same way as one from exec.
    if (!ReadAllRows(query, result))
        throw SqliteError(query.lastError());
    return result;
}

std::shared_ptr<const TableInfo> TSqliteProvider::DescribeTable(const QString &table)
{
    RefreshSchemaIfChanged();
    // Cached under the lower-case name, so Foo and foo share one entry.
    const QString key = table.toLower();
    if (const auto found = m_tables.constFind(key); found != m_tables.constEnd())
        return found.value();

    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    // The table name is bound as a value, so it needs no quoting. pk is the column's position
    // within the primary key, and 0 for a column outside it.
    query.prepare(QStringLiteral("SELECT name, type, pk FROM pragma_table_info(?) ORDER BY cid"));
    query.addBindValue(table);
    if (!query.exec())
        throw SqliteError(query.lastError());
    auto info = std::make_shared<TableInfo>();
    info->name = table;
    // keyColumns counts the columns with pk > 0. A two-column key ends at 2, and a sole key
    // declared INT rather than INTEGER fails the type test; either way identityColumn stays empty.
    int keyColumns = 0;
    QString keyColumn;
    QString keyType;
    while (query.next()) {
        ColumnInfo column;
        column.name = query.value(0).toString();
        column.declaredType = query.value(1).toString();
        column.kind = ClassifyDeclaredType(column.declaredType);
        if (query.value(2).toInt() > 0) {
            ++keyColumns;
            keyColumn = column.name;
            keyType = column.declaredType;
        }
        info->columns.push_back(std::move(column));
    }
    if (query.lastError().isValid())
        throw SqliteError(query.lastError());
    if (info->columns.empty())
        throw EOleException(QStringLiteral("no such table: %1").arg(table), ResultCode::UnknownTable,
                            QString::fromLatin1(SqliteErrorCode));
    // Only a sole key column declared exactly INTEGER stands for the rowid, which SQLite generates.
    if (keyColumns == 1 && keyType.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
        info->identityColumn = keyColumn;
    m_tables.insert(key, info);
    return info;
}

// Looks first at the previous insert's entry, compared by table name and column list, then in the
// map under ColumnSetKey. A miss prepares and stores a new statement. std::map keeps each entry at
// a fixed address, so the pointer in m_lastInsert stays valid until the map is cleared.
TSqliteProvider::InsertStatementEntry &TSqliteProvider::InsertStatement(const TableInfo &table, const QStringList &columns)
{
    if (m_lastInsert.entry && m_lastInsert.table == table.name && m_lastInsert.columns == columns)
        return *m_lastInsert.entry;
    const QString key = ColumnSetKey(table.name, columns);
    auto found = m_insertStatements.find(key);
    if (found != m_insertStatements.end()) {
        m_lastInsert = {table.name, columns, &found->second};
        return found->second;
    }

    const QString sql = InsertStatementText(table.name, columns, QuoteIdentifierDouble);
    auto statement = std::make_unique<QSqlQuery>(m_db);
    statement->setForwardOnly(true);
    if (!statement->prepare(sql))
        throw SqliteError(statement->lastError());
    // bound starts empty, so the first InsertRow binds every placeholder.
    InsertStatementEntry &made = m_insertStatements.emplace(key, InsertStatementEntry{std::move(statement), {}}).first->second;
    m_lastInsert = {table.name, columns, &made};
    return made;
}

namespace {

// Equal for binding: the same type, both NULL or neither, the same value. QVariant's own equality
// would take 1 and 1.0, or a null and an empty text, for the same; the driver binds a null text
// as NULL and an empty one as text.
bool SameBinding(const QVariant &a, const QVariant &b)
{
    // Values of different types never count as equal, so an integer 1 after a real 1.0 is bound
    // again and keeps its integer type.
    if (a.metaType() != b.metaType() || a.isNull() != b.isNull())
        return false;
    switch (a.metaType().id()) {
    case QMetaType::QString: {
        const QString &x = *static_cast<const QString *>(a.constData());
        const QString &y = *static_cast<const QString *>(b.constData());
        return x.isNull() == y.isNull() && x == y;
    }
    case QMetaType::QByteArray: {
        const QByteArray &x = *static_cast<const QByteArray *>(a.constData());
        const QByteArray &y = *static_cast<const QByteArray *>(b.constData());
        return x.isNull() == y.isNull() && x == y;
    }
    default:
        // For two values of one type other than text, QVariant's equality compares the values.
        return a == b;
    }
}

} // namespace

QVariant TSqliteProvider::InsertRow(const TableInfo &table, const QStringList &columns, const QVector<QVariant> &values)
{
    InsertStatementEntry &entry = InsertStatement(table, columns);
    QSqlQuery &statement = *entry.statement;
    // A fresh entry, or one cleared after a failure, has an empty bound. Comparing a null value
    // with the nulls that resize pads in would count it as already bound, so every placeholder is
    // bound in that case.
    const bool rebindAll = entry.bound.size() != columns.size();
    entry.bound.resize(columns.size());
    for (int i = 0; i < columns.size(); ++i) {
        QVariant value = values.at(i);
        // SQLite keeps whatever text it is given; date columns must hold the stored form that the
        // rewritten comparisons expect. Only text needs the look-up of its column.
        if (value.metaType().id() == QMetaType::QString) {
            // A column that the description does not list is bound as given.
            const ColumnInfo *column = table.Find(columns.at(i));
            if (column && column->kind == ColumnKind::DateTime)
                value = ParseSqlServerDateText(value.toString());
        }
        // Example: for rows (1, 'a') then (1, 'b'), the first row binds both placeholders and the
        // second binds only the second placeholder.
        if (rebindAll || !SameBinding(value, entry.bound.at(i))) {
            statement.bindValue(i, value);
            entry.bound[i] = std::move(value);
        }
    }
    if (!statement.exec()) {
        const QSqlError error = statement.lastError();
        statement.finish();
        // Cleared so that the next insert binds every placeholder instead of trusting the values
        // held before the failed run.
        entry.bound.clear();
        throw SqliteError(error);
    }
    // lastInsertId is read before finish, and only for a table whose key stands for the rowid; any
    // other table gets a null variant.
    const QVariant key = table.identityColumn.isEmpty() ? QVariant() : QVariant(statement.lastInsertId().toLongLong());
    statement.finish();
    return key;
}

void TSqliteProvider::BeginTransaction(TransactionMode mode)
{
    // IMMEDIATE takes the write lock at BEGIN; DEFERRED waits until the first write.
    RunPlain(mode == TransactionMode::Immediate ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN DEFERRED"));
}

void TSqliteProvider::CommitTransaction()
{
    RunPlain(QStringLiteral("COMMIT"));
}

void TSqliteProvider::RollbackTransaction()
{
    RunPlain(QStringLiteral("ROLLBACK"));
}

void TSqliteProvider::LockResource(const QString &)
{
    // BEGIN IMMEDIATE already holds the database's write lock.
}
