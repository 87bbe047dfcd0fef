#pragma once
// The SQLite backend: a venue database file opened through Qt's SQLite driver. Statements pass
// the dialect rewrite first, which needs to know the columns of the file and their declared
// types; they are read from the schema and read again whenever the schema version changes.
#include "data/PreparedInserts.h"
#include "data/ProviderTarget.h"
#include "data/QtSqlProvider.h"
#include "data/sqlite/SqliteDialect.h"
#include "data/sqlite/SqliteStatement.h"

#include <memory>
#include <vector>

class TSqliteProvider final : public TQtSqlProvider {
public:
    // Opens an existing file; a missing file is not created. Throws EOleException(Fail) when the
    // file is missing, cannot be opened or is not a database, or when the connection cannot be
    // given the functions that the dialect relies on.
    explicit TSqliteProvider(const ProviderTarget &target);
    ~TSqliteProvider() override;

    void LockResource(const QString &name) override;

private:
    EOleException Error(const QSqlError &error) const override;
    void CheckSchema() override;
    QString Rewrite(const QString &sql) const override;
    std::shared_ptr<TableInfo> ReadTableInfo(const QString &table) override;
    ResultSet RunStatement(const QString &sql) override;
    QVariant RunInsert(const TableInfo &table, const QStringList &columns, const QVector<QVariant> &values) override;

    void Open(const ProviderTarget &target);

    sqlite3 *m_handle = nullptr;
    qint64 m_schemaVersion = -1;
    SqliteColumns m_columns;
    // Finalized before the connection (a base class member) closes, as SQLite requires.
    struct PreparedInsert {
        std::unique_ptr<TSqliteStatement> statement;
        std::vector<bool> dateColumns; // per inserted column: text given to it is stored as a date
    };
    TPreparedInserts<PreparedInsert> m_inserts;
};
