#pragma once
// What every backend shares: the cache of table descriptions, the transaction statements and the
// way a statement passes the backend's checks and rewrite before it runs. A backend supplies what
// differs: its dialect, how it describes a table, and how it runs a statement and an insert on its
// own native handle. Every failure is raised as EOleException with the backend's result code.
#include "base/Exception.h"
#include "data/Provider.h"

#include <QHash>
#include <memory>

class TProviderBase : public IProvider {
public:
    ~TProviderBase() override;

    ResultSet Execute(const QString &sql) final;
    std::shared_ptr<const TableInfo> DescribeTable(const QString &table) final;
    QVariant InsertRow(const TableInfo &table, const QStringList &columns, const QVector<QVariant> &values) final;
    // Inserts at once; a backend that gathers rows overrides both.
    PostedRow PostRow(const TableInfo &table, const QStringList &columns, const QVector<QVariant> &values) override;
    QVariant PostedRowKey(quint64 ticket) override;
    void BeginTransaction(TransactionMode mode) final;
    void CommitTransaction() final;
    void RollbackTransaction() final;

protected:
    struct TransactionTexts {
        QString beginDeferred;
        QString beginImmediate;
        QString commit;
        QString rollback;
    };
    explicit TProviderBase(TransactionTexts transactions);

    // Drops the table descriptions, for a schema that has changed.
    void ForgetSchema();
    bool InTransaction() const { return m_inTransaction; }

    // ---- what each backend supplies -----------------------------------------------------------
    // Called before a statement runs or a table is described: where the schema can change under
    // the connection, the backend checks it here and calls ForgetSchema when it did.
    virtual void CheckSchema() {}
    // The statement as the backend runs it; the text arrives in SQL Server's dialect.
    virtual QString Rewrite(const QString &sql) const { return sql; }
    // Reads the table's columns and its identity column; throws EOleException(UnknownTable) for
    // a table that does not exist.
    virtual std::shared_ptr<TableInfo> ReadTableInfo(const QString &table) = 0;
    // Runs a statement already rewritten and fetches all its rows.
    virtual ResultSet RunStatement(const QString &sql) = 0;
    // Inserts one row, as InsertRow.
    virtual QVariant RunInsert(const TableInfo &table, const QStringList &columns, const QVector<QVariant> &values) = 0;
    // A backend that gathers posted rows sends them here, before any other statement and the
    // commit; it forgets them at a rollback.
    virtual void SendPostedRows() {}
    virtual void DropPostedRows() {}

private:
    const TransactionTexts m_transactions;
    bool m_inTransaction = false;
    QHash<QString, std::shared_ptr<const TableInfo>> m_tables;
};
