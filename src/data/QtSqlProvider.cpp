#include "data/QtSqlProvider.h"

#include "data/SqlIdentifiers.h"

#include <QSqlRecord>

namespace {

// Equal for binding: the same type, both NULL or neither, the same value. QVariant's own equality
// would take 1 and 1.0, or a null and an empty text, for the same; the driver binds a null text
// as NULL and an empty one as text.
bool SameBinding(const QVariant &a, const QVariant &b)
{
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
        return a == b;
    }
}

// Copies every remaining row of an executed statement into memory. Returns false when fetching
// failed part-way; the query's lastError() then tells why.
bool ReadAllRows(QSqlQuery &query, ResultSet &result)
{
    result.returnsRows = query.isSelect();
    result.rowsAffected = query.numRowsAffected();
    if (!result.returnsRows)
        return true;
    const QSqlRecord record = query.record();
    const int columnCount = record.count();
    result.columns.clear();
    for (int i = 0; i < columnCount; ++i)
        result.columns << record.fieldName(i);
    while (query.next()) {
        QVector<QVariant> row;
        row.reserve(columnCount);
        for (int i = 0; i < columnCount; ++i)
            row << query.value(i);
        result.rows.push_back(std::move(row));
    }
    return !query.lastError().isValid();
}

} // namespace

TQtSqlProvider::TQtSqlProvider(const QString &driver, TransactionTexts transactions)
    : m_connection(driver), m_db(m_connection.Database()), m_transactions(std::move(transactions))
{
}

TQtSqlProvider::~TQtSqlProvider() = default;

std::unique_ptr<QSqlQuery> TQtSqlProvider::NewStatement() const
{
    auto query = std::make_unique<QSqlQuery>(m_db);
    query->setForwardOnly(true);
    // Qt's default, set here on purpose: under the high-precision policy a decimal column would
    // arrive as text.
    query->setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    return query;
}

void TQtSqlProvider::ForgetSchema()
{
    m_tables.clear();
    m_lastInsert = {};
    m_insertStatements.clear();
}

ResultSet TQtSqlProvider::Execute(const QString &sql)
{
    CheckSchema();
    return RunStatement(Rewrite(sql));
}

ResultSet TQtSqlProvider::RunStatement(const QString &sql)
{
    const auto query = NewStatement();
    if (!query->exec(sql))
        throw Error(query->lastError());
    ResultSet result;
    if (!ReadAllRows(*query, result))
        throw Error(query->lastError());
    return result;
}

std::shared_ptr<const TableInfo> TQtSqlProvider::DescribeTable(const QString &table)
{
    CheckSchema();
    const QString key = table.toLower();
    if (const auto found = m_tables.constFind(key); found != m_tables.constEnd())
        return found.value();
    std::shared_ptr<const TableInfo> info = ReadTableInfo(table);
    m_tables.insert(key, info);
    return info;
}

std::shared_ptr<TableInfo> TQtSqlProvider::ReadColumns(const QString &sql, const QString &table,
                                                       std::vector<size_t> &flagged)
{
    const auto query = NewStatement();
    query->prepare(sql);
    query->addBindValue(table);
    if (!query->exec())
        throw Error(query->lastError());
    auto info = std::make_shared<TableInfo>();
    info->name = table;
    while (query->next()) {
        ColumnInfo column;
        column.name = query->value(0).toString();
        column.declaredType = query->value(1).toString();
        column.kind = ClassifyDeclaredType(column.declaredType);
        if (query->value(2).toInt() != 0)
            flagged.push_back(info->columns.size());
        info->columns.push_back(std::move(column));
    }
    if (query->lastError().isValid())
        throw Error(query->lastError());
    return info;
}

TQtSqlProvider::InsertStatementEntry &TQtSqlProvider::InsertStatement(const TableInfo &table, const QStringList &columns)
{
    if (m_lastInsert.entry && m_lastInsert.table == table.name && m_lastInsert.columns == columns)
        return *m_lastInsert.entry;
    const QString key = ColumnSetKey(table.name, columns);
    auto found = m_insertStatements.find(key);
    if (found != m_insertStatements.end()) {
        m_lastInsert = {table.name, columns, &found->second};
        return found->second;
    }

    auto statement = NewStatement();
    if (!statement->prepare(InsertSql(table.name, columns)))
        throw Error(statement->lastError());
    InsertStatementEntry &made = m_insertStatements.emplace(key, InsertStatementEntry{std::move(statement), {}}).first->second;
    m_lastInsert = {table.name, columns, &made};
    return made;
}

QVariant TQtSqlProvider::InsertRow(const TableInfo &table, const QStringList &columns, const QVector<QVariant> &values)
{
    return RunInsert(table, columns, values);
}

QVariant TQtSqlProvider::RunInsert(const TableInfo &table, const QStringList &columns, const QVector<QVariant> &values)
{
    InsertStatementEntry &entry = InsertStatement(table, columns);
    QSqlQuery &statement = *entry.statement;
    const bool rebindAll = entry.bound.size() != columns.size();
    entry.bound.resize(columns.size());
    try {
        for (int i = 0; i < columns.size(); ++i) {
            QVariant value = Bindable(table, columns.at(i), values.at(i));
            if (rebindAll || !SameBinding(value, entry.bound.at(i))) {
                statement.bindValue(i, value);
                entry.bound[i] = std::move(value);
            }
        }
    } catch (...) {
        // A value refused part-way leaves placeholders that were never bound behind entries that
        // look bound; the next row binds every value again.
        entry.bound.clear();
        throw;
    }
    if (!statement.exec()) {
        const QSqlError error = statement.lastError();
        statement.finish();
        entry.bound.clear();
        throw Error(error);
    }
    const QVariant key = table.identityColumn.isEmpty() ? QVariant() : QVariant(statement.lastInsertId().toLongLong());
    const QSqlError error = statement.lastError();
    statement.finish();
    if (error.isValid()) {
        entry.bound.clear();
        throw Error(error);
    }
    return key;
}

void TQtSqlProvider::BeginTransaction(TransactionMode mode)
{
    RunStatement(mode == TransactionMode::Immediate ? m_transactions.beginImmediate : m_transactions.beginDeferred);
}

void TQtSqlProvider::CommitTransaction()
{
    RunStatement(m_transactions.commit);
}

void TQtSqlProvider::RollbackTransaction()
{
    RunStatement(m_transactions.rollback);
}
