#include "data/ProviderBase.h"

TProviderBase::TProviderBase(TransactionTexts transactions) : m_transactions(std::move(transactions)) {}

TProviderBase::~TProviderBase() = default;

void TProviderBase::ForgetSchema()
{
    m_tables.clear();
}

ResultSet TProviderBase::Execute(const QString &sql)
{
    CheckSchema();
    return RunStatement(Rewrite(sql));
}

std::shared_ptr<const TableInfo> TProviderBase::DescribeTable(const QString &table)
{
    CheckSchema();
    const QString key = table.toLower();
    if (const auto found = m_tables.constFind(key); found != m_tables.constEnd())
        return found.value();
    std::shared_ptr<const TableInfo> info = ReadTableInfo(table);
    m_tables.insert(key, info);
    return info;
}

QVariant TProviderBase::InsertRow(const TableInfo &table, const QStringList &columns, const QVector<QVariant> &values)
{
    return RunInsert(table, columns, values);
}

void TProviderBase::BeginTransaction(TransactionMode mode)
{
    RunStatement(mode == TransactionMode::Immediate ? m_transactions.beginImmediate : m_transactions.beginDeferred);
}

void TProviderBase::CommitTransaction()
{
    RunStatement(m_transactions.commit);
}

void TProviderBase::RollbackTransaction()
{
    RunStatement(m_transactions.rollback);
}
