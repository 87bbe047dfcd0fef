/*
 * Implements the flow shared by all providers. Each public call first sends any rows a backend
 * holds back, then lets the backend check its schema and rewrite the SQL before running it. Table
 * descriptions are cached by lower-cased name. The transaction flag changes only after the
 * statement succeeds, except at rollback.
 */
#include "data/ProviderBase.h"

TProviderBase::TProviderBase(TransactionTexts transactions) : m_transactions(std::move(transactions)) {}

TProviderBase::~TProviderBase() = default;

void TProviderBase::ForgetSchema()
{
    m_tables.clear();
}

ResultSet TProviderBase::Execute(const QString &sql)
{
    SendPostedRows();
    CheckSchema();
    return RunStatement(Rewrite(sql));
}

std::shared_ptr<const TableInfo> TProviderBase::DescribeTable(const QString &table)
{
    CheckSchema();
    // Lower-casing lets "Orders" and "orders" share one cache entry; a miss sends held rows first,
    // since reading a description runs a statement.
    const QString key = table.toLower();
    if (const auto found = m_tables.constFind(key); found != m_tables.constEnd())
        return found.value();
    SendPostedRows();
    std::shared_ptr<const TableInfo> info = ReadTableInfo(table);
    m_tables.insert(key, info);
    return info;
}

QVariant TProviderBase::InsertRow(const TableInfo &table, const QStringList &columns, const QVector<QVariant> &values)
{
    SendPostedRows();
    return RunInsert(table, columns, values);
}

PostedRow TProviderBase::PostRow(const TableInfo &table, const QStringList &columns, const QVector<QVariant> &values)
{
    return PostedRow{InsertRow(table, columns, values), 0};
}

QVariant TProviderBase::PostedRowKey(quint64)
{
    throw EDatabaseError(QStringLiteral("没有等待读取键值的行"));
}

void TProviderBase::BeginTransaction(TransactionMode mode)
{
    SendPostedRows();
    RunStatement(mode == TransactionMode::Immediate ? m_transactions.beginImmediate : m_transactions.beginDeferred);
    m_inTransaction = true;
}

void TProviderBase::CommitTransaction()
{
    // A commit that fails leaves the transaction open: a rollback follows.
    SendPostedRows();
    RunStatement(m_transactions.commit);
    m_inTransaction = false;
}

void TProviderBase::RollbackTransaction()
{
    // Held rows are dropped and the flag cleared before the rollback runs, so even a failing
    // rollback leaves no rows to send later.
    DropPostedRows();
    m_inTransaction = false;
    RunStatement(m_transactions.rollback);
}
