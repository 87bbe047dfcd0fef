#pragma once
// What every backend reached through Qt SQL shares: the named connection, the cache of table
// descriptions and the way a statement passes the backend's checks and rewrite. A backend supplies
// what differs: its dialect, its error mapping, how it describes a table, and how it runs a
// statement and an insert; both run them on the connection's own handle (SQLite's or ODBC's),
// where Qt's statements cost too much per row or lack what the backend needs. Every failure is
// raised as EOleException through the backend's error mapping.
#include "base/Exception.h"
#include "data/ProviderBase.h"
#include "data/QtSqlConnection.h"

#include <QSqlError>
#include <QSqlQuery>
#include <memory>

class TQtSqlProvider : public TProviderBase {
public:
    ~TQtSqlProvider() override;

protected:
    // Adds the connection of Qt's driver `driver` to Qt's registry, not yet open; the backend's
    // constructor configures and opens it.
    TQtSqlProvider(const QString &driver, TransactionTexts transactions);

    QSqlDatabase &Database() { return m_db; }
    // A forward-only Qt statement of the connection that reads decimals as doubles, for the few
    // statements that describe the schema.
    std::unique_ptr<QSqlQuery> NewStatement() const;
    // The columns of `table` in their order, read by `sql`: a statement whose one parameter is the
    // table name and whose rows give a column's name, declared type and a flag. `flagged`
    // receives the positions of the columns whose flag is not 0.
    std::shared_ptr<TableInfo> ReadColumns(const QString &sql, const QString &table, std::vector<size_t> &flagged);

    virtual EOleException Error(const QSqlError &error) const = 0;

private:
    TQtSqlConnection m_connection; // destroyed last: the backends' statements belong to it
    QSqlDatabase m_db;
};
