#pragma once
// The SQL Server backend: Qt's ODBC driver over the FreeTDS ODBC driver. Statements run as they
// are written; every statement is forward-only, and a generated key is read back in the same
// batch as its INSERT.
#include "data/ProviderTarget.h"
#include "data/QtSqlProvider.h"

class TOdbcProvider final : public TQtSqlProvider {
public:
    // Throws EOleException(Fail) when the server cannot be reached or refuses the login.
    explicit TOdbcProvider(const ProviderTarget &target);
    ~TOdbcProvider() override;

    // sp_getapplock, exclusive, owned by the transaction.
    void LockResource(const QString &name) override;

private:
    EOleException Error(const QSqlError &error) const override;
    std::shared_ptr<TableInfo> ReadTableInfo(const QString &table) override;
    QString InsertSql(const QString &table, const QStringList &columns) const override;
    QVariant InsertedKey(QSqlQuery &statement, const TableInfo &table) override;
};
