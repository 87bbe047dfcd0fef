#pragma once
// The SQLite backend: a venue database file opened through SQLite's C API. Statements pass the
// dialect rewrite first, which needs to know the columns of the file and their declared types;
// they are read from the schema and read again whenever the schema version changes.
#include "data/PreparedInserts.h"
#include "data/ProviderBase.h"
#include "data/ProviderTarget.h"
#include "data/sqlite/SqliteConnection.h"
#include "data/sqlite/SqliteDialect.h"
#include "data/sqlite/SqliteStatement.h"

#include <memory>
#include <vector>

class TSqliteProvider final : public TProviderBase {
public:
    // Opens an existing file; a missing file is not created. Throws EOleException(Fail) naming
    // the file when it is missing, cannot be opened or is not a database, and when the
    // connection cannot be given the functions that the dialect relies on.
    explicit TSqliteProvider(const ProviderTarget &target);
    ~TSqliteProvider() override;

    void LockResource(const QString &name) override;

private:
    void CheckSchema() override;
    QString Rewrite(const QString &sql) const override;
    std::shared_ptr<TableInfo> ReadTableInfo(const QString &table) override;
    ResultSet RunStatement(const QString &sql) override;
    QVariant RunInsert(const TableInfo &table, const QStringList &columns, const QVector<QVariant> &values) override;

    // Declared first: closed after every statement below was finalized, as SQLite requires.
    TSqliteConnection m_connection;
    qint64 m_schemaVersion = -1;
    SqliteColumns m_columns;
    struct PreparedInsert {
        std::unique_ptr<TSqliteStatement> statement;
        std::vector<bool> dateColumns; // per inserted column: text given to it is stored as a date
    };
    TPreparedInserts<PreparedInsert> m_inserts;
};
