#pragma once
// The SQL Server backend: Qt's ODBC driver over the FreeTDS ODBC driver. Statements run as they
// are written; every statement is forward-only, and a generated key is read back in the same
// batch as its INSERT.
#include "data/Provider.h"
#include "data/ProviderTarget.h"
#include "data/QtSqlConnection.h"

#include <QSqlQuery>
#include <map>

class TOdbcProvider : public IProvider {
public:
    // Throws EOleException(Fail) when the server cannot be reached or refuses the login.
    explicit TOdbcProvider(const ProviderTarget &target);
    ~TOdbcProvider() override;

    ResultSet Execute(const QString &sql) override;
    std::shared_ptr<const TableInfo> DescribeTable(const QString &table) override;
    QVariant InsertRow(const TableInfo &table, const QStringList &columns, const QVector<QVariant> &values) override;
    void BeginTransaction(TransactionMode mode) override;
    void CommitTransaction() override;
    void RollbackTransaction() override;
    // sp_getapplock, exclusive, owned by the transaction.
    void LockResource(const QString &name) override;

private:
    void RunPlain(const QString &sql);
    QSqlQuery &InsertStatement(const TableInfo &table, const QStringList &columns);

    TQtSqlConnection m_connection; // destroyed last: the statements below belong to it
    QSqlDatabase m_db;
    QHash<QString, std::shared_ptr<const TableInfo>> m_tables;
    std::map<QString, std::unique_ptr<QSqlQuery>> m_insertStatements;
};
