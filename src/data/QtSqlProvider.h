#pragma once
// What every backend reached through Qt SQL shares: the named connection, the cache of table
// descriptions and the way a statement passes the backend's checks and rewrite. A backend supplies
// what differs: its dialect, its error mapping, how it describes a table, and how it runs a
// statement and an insert; both run them on the connection's own handle (SQLite's or ODBC's),
// where Qt's statements cost too much per row or lack what the backend needs. Every failure is
// raised as EOleException through the backend's error mapping.
#include "base/Exception.h"
#include "data/Provider.h"
#include "data/QtSqlConnection.h"

#include <QSqlError>
#include <QSqlQuery>
#include <memory>

class TQtSqlProvider : public IProvider {
public:
    ~TQtSqlProvider() override;

    ResultSet Execute(const QString &sql) final;
    std::shared_ptr<const TableInfo> DescribeTable(const QString &table) final;
    QVariant InsertRow(const TableInfo &table, const QStringList &columns, const QVector<QVariant> &values) final;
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
    // Adds the connection of Qt's driver `driver` to Qt's registry, not yet open; the backend's
    // constructor configures and opens it.
    TQtSqlProvider(const QString &driver, TransactionTexts transactions);

    QSqlDatabase &Database() { return m_db; }
    // A forward-only Qt statement of the connection that reads decimals as doubles, for the few
    // statements that describe the schema.
    std::unique_ptr<QSqlQuery> NewStatement() const;
    // Drops the table descriptions, for a schema that has changed.
    void ForgetSchema();
    // The columns of `table` in their order, read by `sql`: a statement whose one parameter is the
    // table name and whose rows give a column's name, declared type and a flag. `flagged`
    // receives the positions of the columns whose flag is not 0.
    std::shared_ptr<TableInfo> ReadColumns(const QString &sql, const QString &table, std::vector<size_t> &flagged);

    // ---- what each backend supplies -----------------------------------------------------------
    virtual EOleException Error(const QSqlError &error) const = 0;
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

private:
    TQtSqlConnection m_connection; // destroyed last: the backends' statements belong to it
    QSqlDatabase m_db;
    const TransactionTexts m_transactions;
    QHash<QString, std::shared_ptr<const TableInfo>> m_tables;
};
