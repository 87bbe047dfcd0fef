#pragma once
// What every backend reached through Qt SQL shares: the named connection, running and fetching a
// statement, the cache of table descriptions, and the prepared insert statements, kept per table
// and column set and given again only the values that changed since their previous row. A backend
// supplies what differs: its dialect, its error mapping, how it describes a table, how it reads a
// generated key back and the texts of its transactions and inserts. Every failure is raised as
// EOleException through the backend's error mapping.
#include "base/Exception.h"
#include "data/Provider.h"
#include "data/QtSqlConnection.h"

#include <QSqlError>
#include <QSqlQuery>
#include <map>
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
    // A forward-only statement of the connection that reads decimals as doubles.
    std::unique_ptr<QSqlQuery> NewStatement() const;
    // Drops the table descriptions and the prepared inserts, for a schema that has changed.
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
    // The prepared text that inserts the named columns (none: the defaults) into the table.
    virtual QString InsertSql(const QString &table, const QStringList &columns) const = 0;
    // The value as it is bound for the column; as given unless the backend stores it otherwise.
    virtual QVariant Bindable(const TableInfo &, const QString &, const QVariant &value) const { return value; }
    // How a statement runs and how a row is inserted: by default through Qt's statements and the
    // prepared inserts kept here. A backend whose driver Qt's statements do not serve well (time-outs,
    // diagnostics, text) runs them on the connection's own handles instead.
    virtual ResultSet RunStatement(const QString &sql);
    virtual QVariant RunInsert(const TableInfo &table, const QStringList &columns, const QVector<QVariant> &values);

private:
    struct InsertStatementEntry {
        std::unique_ptr<QSqlQuery> statement;
        // What each placeholder holds from the previous insert: the driver keeps bound values
        // between executions, and binding costs far more than comparing.
        QVector<QVariant> bound;
    };
    InsertStatementEntry &InsertStatement(const TableInfo &table, const QStringList &columns);

    TQtSqlConnection m_connection; // destroyed last: the statements below belong to it
    QSqlDatabase m_db;
    const TransactionTexts m_transactions;
    QHash<QString, std::shared_ptr<const TableInfo>> m_tables;
    std::map<QString, InsertStatementEntry> m_insertStatements;
    // The statement of the previous insert: a run posts many rows with the same columns, and
    // finding the statement again by its key would cost more than the insert itself.
    struct {
        QString table;
        QStringList columns;
        InsertStatementEntry *entry = nullptr;
    } m_lastInsert;
};
