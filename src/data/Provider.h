#pragma once
// What the connection and its queries need from a backend. One provider object stands for one
// open backend connection; every query of a TADOConnection runs on it, so statements inside a
// transaction belong to that transaction. Every failure is raised as EOleException with the
// result code of the backend's error.
#include "data/ValueConversion.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>
#include <optional>
#include <vector>

enum class TransactionMode { Deferred, Immediate };

struct ColumnInfo {
    QString name;
    QString declaredType;
    ColumnKind kind = ColumnKind::Other;
};

struct TableInfo {
    QString name;
    std::vector<ColumnInfo> columns;
    QString identityColumn; // the column whose value the database generates; empty when none

    // Case-insensitive; nullptr when the table has no such column.
    const ColumnInfo *Find(const QString &columnName) const;
};

// What posting a row gives back: its generated key, or, from a backend that sends rows in
// batches, a ticket to ask for the key with (PostedRowKey) while the row is the last one posted.
struct PostedRow {
    QVariant key;      // NULL when the table generates none, or while the ticket stands for it
    quint64 ticket = 0; // 0: the key is known
};

// The collation that a database reads text literals in, and its code page.
struct TextCollation {
    QString name;
    int codePage = 0;
};

// The whole result of one statement, fetched into memory.
struct ResultSet {
    bool returnsRows = false; // false for a statement that gives no result set (INSERT, DDL)
    QStringList columns;
    std::vector<QVector<QVariant>> rows;
    int rowsAffected = -1;
};

class IProvider {
public:
    virtual ~IProvider() = default;

    // Runs one statement written in SQL Server's dialect and fetches all its rows.
    virtual ResultSet Execute(const QString &sql) = 0;

    virtual std::shared_ptr<const TableInfo> DescribeTable(const QString &table) = 0;

    // Inserts one row giving only the named columns, with bound values. Returns the key the
    // database generated for the table's identity column, or NULL when the table has none.
    virtual QVariant InsertRow(const TableInfo &table, const QStringList &columns, const QVector<QVariant> &values) = 0;
    // Posts a row as InsertRow does, but a backend may hold it back to send with the rows posted
    // after it: within a transaction, rows go before the next statement of any other kind and
    // before the commit; a rollback drops them. A row's failure may then surface at that later
    // statement, with the code it would have had.
    virtual PostedRow PostRow(const TableInfo &table, const QStringList &columns, const QVector<QVariant> &values) = 0;
    // The key of the row that PostRow gave `ticket` for, sending the row now if it is still held.
    // Throws EDatabaseError when the row has gone with others, whose keys are not read back.
    virtual QVariant PostedRowKey(quint64 ticket) = 0;

    virtual void BeginTransaction(TransactionMode mode) = 0;
    virtual void CommitTransaction() = 0;
    virtual void RollbackTransaction() = 0;
    // Takes an exclusive named lock owned by the current transaction, where the backend needs one
    // to serialise writers; a no-op where the transaction already holds the write lock.
    virtual void LockResource(const QString &name) = 0;

    // The database's collation, where text literals depend on one (SQL Server: a literal without
    // N is read in the collation's code page); nothing where text is Unicode throughout (SQLite).
    virtual std::optional<TextCollation> DatabaseCollation() { return std::nullopt; }

    // Whether the backend connection is gone for good (the server closed it, or stopped
    // answering): every later call fails, and the connection is to be opened anew.
    virtual bool Lost() const { return false; }
};
