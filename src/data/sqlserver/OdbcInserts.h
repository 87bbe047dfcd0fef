#pragma once
// The SQL Server backend's inserts. A row whose key is wanted goes at once, on its own; the rows
// posted within a transaction are gathered and sent many to a statement (see OdbcInsertText), so
// that a day's detail rows cost a round trip per hundred rather than three per row. The row posted
// last is held back until the next one is posted: when its key is asked for first, it goes on its
// own, after the rows gathered before it. Gathered rows go before any other statement of the
// connection and before the commit; a statement that fails fails with the code a failing row has,
// and the rows gathered with it are not written. Statements that run again (a row with its key, a
// full batch) stay prepared and bound, and run by their handle.
#include "data/Provider.h"
#include "data/sqlserver/OdbcInsertText.h"
#include "data/sqlserver/OdbcStatement.h"

#include <functional>
#include <map>
#include <memory>

class TOdbcInserts {
public:
    using NewStatement = std::function<std::unique_ptr<TOdbcStatement>()>;
    explicit TOdbcInserts(NewStatement newStatement);
    ~TOdbcInserts();
    TOdbcInserts(const TOdbcInserts &) = delete;
    TOdbcInserts &operator=(const TOdbcInserts &) = delete;

    // The columns (lower case) of the table that keep text in a code page, with their collation.
    void SetCodePageColumns(const QString &table, const QHash<QString, QString> &columns);

    // Inserts one row now; its generated key (NULL when the table generates none).
    QVariant Insert(const TableInfo &table, const QStringList &columns, const QVector<QVariant> &values);
    // Gathers a row; the ticket asks Key for its key while the row is the last one posted.
    quint64 Post(const TableInfo &table, const QStringList &columns, const QVector<QVariant> &values);
    // The key of the row of `ticket`, sending the row on its own if it is still held. Throws
    // EDatabaseError when the row went with others.
    QVariant Key(quint64 ticket);
    // Sends every gathered row.
    void Flush();
    // Forgets every gathered row (a rollback follows).
    void Drop();

private:
    struct Gathered {
        QString table;
        QString identityColumn;
        QStringList columns;
        std::vector<QVector<QVariant>> rows;
        quint64 lastTicket = 0;
    };
    struct Prepared {
        std::unique_ptr<TOdbcStatement> statement;
        InsertText text;
    };

    InsertShape ShapeOf(const QString &table, const QStringList &columns, int rows, bool wantKey) const;
    // Sends `count` gathered rows from the first, and forgets them.
    void SendGathered(size_t count);
    // Sends the rows in one statement; the key of the last when wanted.
    QVariant Send(const InsertShape &shape, const QString &identityColumn, const std::vector<QVector<QVariant>> &rows, size_t from);
    // The statement's results: the key (or NULL), after the rows a trigger may have returned.
    static QVariant ReadResults(TOdbcStatement &statement);

    NewStatement m_newStatement;
    QHash<QString, QHash<QString, QString>> m_codePageColumns;
    std::map<QString, Prepared> m_prepared;
    Gathered m_gathered;
    quint64 m_tickets = 0;
    quint64 m_keyedTicket = 0;
    QVariant m_keyedKey;
};
