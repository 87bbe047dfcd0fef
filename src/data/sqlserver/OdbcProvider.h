#pragma once
// The SQL Server backend, on ODBC alone: its own connection through unixODBC and the FreeTDS ODBC
// driver (OdbcConnection.h), and every statement on a statement handle of that connection (see
// OdbcStatement.h): each is cancelled once it has run the statement time-out in all (a watchdog
// counts it), its error is taken from all its diagnostic records, text goes and comes as wide
// characters, and a failed statement is dropped with its results so that the connection stays
// usable. Rows posted in a transaction go in batches, and a generated key is read back in the same
// batch as its INSERT (OdbcInserts.h). When the driver gives the connection up, the provider says
// so (Lost), and the connection that owns it opens a new one at its next use.
#include "data/ProviderBase.h"
#include "data/sqlserver/OdbcConnection.h"
#include "data/sqlserver/OdbcInserts.h"
#include "data/sqlserver/OdbcStatement.h"
#include "data/sqlserver/OdbcWatchdog.h"
#include "data/sqlserver/SqlServerTarget.h"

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
    // Within a transaction rows are gathered (see OdbcInserts.h); outside one each goes at once.
    PostedRow PostRow(const TableInfo &table, const QStringList &columns, const QVector<QVariant> &values) override;
    QVariant PostedRowKey(quint64 ticket) override;
    bool Lost() const override;
    std::optional<TextCollation> DatabaseCollation() override;

private:
    std::shared_ptr<TableInfo> ReadTableInfo(const QString &table) override;
    ResultSet RunStatement(const QString &sql) override;
    QVariant RunInsert(const TableInfo &table, const QStringList &columns, const QVector<QVariant> &values) override;
    void SendPostedRows() override;
    void DropPostedRows() override;

    std::unique_ptr<TOdbcStatement> NewOdbcStatement();

    const SqlServerTarget m_target;
    // Declared before every statement of the provider, and the watchdog that watches them: both
    // are destroyed after the last statement.
    TOdbcConnection m_connection;
    TOdbcWatchdog m_watchdog;
    // Set by a statement that met a connection-class error (SQLSTATE 08).
    bool m_lost = false;
    TOdbcInserts m_inserts;
};
