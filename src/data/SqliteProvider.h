#pragma once
// The SQLite backend: a venue database file opened through Qt's SQLite driver. Statements pass
// the dialect rewrite first, which needs to know the columns of the file and their declared
// types; they are read from the schema and read again whenever the schema version changes.
#include "data/Provider.h"
#include "data/ProviderTarget.h"
#include "data/QtSqlConnection.h"
#include "data/SqliteDialect.h"

#include <QSet>
#include <QSqlQuery>
#include <map>

class TSqliteProvider : public IProvider {
public:
    // Opens an existing file; a missing file is not created. Throws EOleException(Fail) when the
    // file is missing, cannot be opened or is not a database.
    explicit TSqliteProvider(const ProviderTarget &target);
    ~TSqliteProvider() override;

    ResultSet Execute(const QString &sql) override;
    std::shared_ptr<const TableInfo> DescribeTable(const QString &table) override;
    QVariant InsertRow(const TableInfo &table, const QStringList &columns, const QVector<QVariant> &values) override;
    void BeginTransaction(TransactionMode mode) override;
    void CommitTransaction() override;
    void RollbackTransaction() override;
    void LockResource(const QString &name) override;

private:
    void RefreshSchemaIfChanged();
    void RunPlain(const QString &sql);

    TQtSqlConnection m_connection; // destroyed last: the statements below belong to it
    QSqlDatabase m_db;
    qint64 m_schemaVersion = -1;
    SqliteColumns m_columns;
    QHash<QString, std::shared_ptr<const TableInfo>> m_tables;
    struct InsertStatementEntry {
        std::unique_ptr<QSqlQuery> statement;
        // What each placeholder holds from the previous insert: the driver keeps bound values
        // between executions, and binding costs far more than comparing.
        QVector<QVariant> bound;
    };
    InsertStatementEntry &InsertStatement(const TableInfo &table, const QStringList &columns);

    std::map<QString, InsertStatementEntry> m_insertStatements;
    // The statement of the previous insert: a run posts many rows with the same columns, and
    // finding the statement again by its key would cost more than the insert itself.
    struct {
        QString table;
        QStringList columns;
        InsertStatementEntry *entry = nullptr;
    } m_lastInsert;
};
