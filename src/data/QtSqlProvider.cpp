#include "data/QtSqlProvider.h"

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
}

ResultSet TQtSqlProvider::Execute(const QString &sql)
{
    CheckSchema();
    return RunStatement(Rewrite(sql));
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

QVariant TQtSqlProvider::InsertRow(const TableInfo &table, const QStringList &columns, const QVector<QVariant> &values)
{
    return RunInsert(table, columns, values);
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
