#pragma once
// The SQL Server backend, on ODBC alone: its own connection through unixODBC and the FreeTDS ODBC
// driver (OdbcConnection.h), and every statement on a statement handle of that connection (see
// OdbcStatement.h): each gives up after the statement time-out, its error is taken from all its
// diagnostic records, text goes and comes as wide characters, and a failed statement is dropped
// with its results so that the connection stays usable. A generated key is read back in the same
// batch as its INSERT.
#include "data/PreparedInserts.h"
#include "data/ProviderBase.h"
#include "data/sqlserver/OdbcConnection.h"
#include "data/sqlserver/OdbcStatement.h"
#include "data/sqlserver/SqlServerTarget.h"

#include <QHash>

#include <memory>

class TOdbcProvider final : public TProviderBase {
public:
    // Throws EDriverMissing when the target's driver is not registered with unixODBC, and
    // EOleException(Fail) when the server cannot be reached or refuses the login.
    explicit TOdbcProvider(const SqlServerTarget &target);
    ~TOdbcProvider() override;

    // sp_getapplock, exclusive, owned by the transaction; it waits less than a statement may, so
    // that a busy lock is reported as such (0x80040E31) and not as the statement's time-out.
    void LockResource(const QString &name) override;

private:
    std::shared_ptr<TableInfo> ReadTableInfo(const QString &table) override;
    ResultSet RunStatement(const QString &sql) override;
    QVariant RunInsert(const TableInfo &table, const QStringList &columns, const QVector<QVariant> &values) override;

    std::unique_ptr<TOdbcStatement> NewOdbcStatement();

    // An insert's text and the order its markers take the values in. Text for a column that keeps
    // it in a code page (char, varchar, text) is checked first: a character the code page has
    // not would be stored as '?', so the insert is refused with the conversion code instead.
    struct InsertPlan {
        QString sql;
        std::vector<int> parameterOrder;
    };
    InsertPlan PlanInsert(const QString &table, const QStringList &columns) const;

    const SqlServerTarget m_target;
    // Declared before every statement of the provider: destroyed after the last of them.
    TOdbcConnection m_connection;
    // Per table (lower case): the columns (lower case) that keep text in a code page, with their
    // collation.
    QHash<QString, QHash<QString, QString>> m_codePageColumns;
    // Prepared inserts per table and column set.
    struct PreparedInsert {
        std::unique_ptr<TOdbcStatement> statement;
        InsertPlan plan;
    };
    TPreparedInserts<PreparedInsert> m_inserts;
};
