#pragma once
// A query on a connection. Open runs its statement and keeps the whole result in memory. On the
// result of a query that reads one table ("select top 0 * from T") rows can be inserted: Insert,
// assignments through FieldByName, Post. Post writes only the columns assigned, with bound
// values, and leaves the stored row current with the key the database generated. A backend may
// send posted rows in batches (see IProvider::PostRow); the key of the row posted last is then
// read when its field is.
#include "data/Field.h"
#include "data/Provider.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class TADOConnection;

class TADOQuery {
public:
    explicit TADOQuery(TADOConnection *connection = nullptr);
    ~TADOQuery();
    TADOQuery(const TADOQuery &) = delete;
    TADOQuery &operator=(const TADOQuery &) = delete;

    TADOConnection *Connection() const;

    // Closes the query and replaces the statement.
    void SetSQLText(const QString &sql);
    // The statement's lines, each followed by CR LF.
    QString SQLText() const;

    // Opens a closed connection first. Throws EDatabaseError for a missing connection, an empty
    // statement or one that gives no result set; EOleException when the statement fails.
    // Nothing when already open.
    void Open();
    void Close();

    bool Active() const;
    // True when there is no current row: an empty result, or after moving past the last row.
    bool Eof() const;
    int RecordCount() const;
    // A row being inserted is posted first, as the data sets of the platform do.
    void Next();

    // Case-insensitive. Throws EDatabaseError naming the field when the result has no such column.
    TField FieldByName(const QString &name);
    // The same for a column that a venue may lack: none when the result has no such column.
    std::optional<TField> FindField(const QString &name);

    // A new empty row becomes current. A row already being inserted is posted first when
    // something was assigned to it, else dropped.
    void Insert();
    void Post();
    bool Inserting() const;

private:
    friend class TField;

    struct InsertTarget {
        std::shared_ptr<const TableInfo> table;
        QVector<ColumnKind> kinds; // per result column
        int identityIndex = -1;    // result column that receives the generated key
    };
    struct PendingRow {
        QVector<QVariant> values;
        QVector<bool> assigned;
    };

    // Not const: the key of a posted row may be read from the backend only when asked for.
    QVariant ValueAt(int index);
    void AssignAt(int index, const QVariant &value);
    void CheckActive() const;
    const InsertTarget &Target();

    TADOConnection *m_connection;
    QStringList m_lines;
    bool m_active = false;
    ResultSet m_result;
    // Rows posted here before the current one are never reached again (the query only moves
    // forwards), so they are counted, not kept: a query that takes a whole day's rows holds one.
    int m_droppedRows = 0;
    QHash<QString, int> m_columnIndex; // lower-case name -> first column of that name
    QHash<QString, int> m_nameIndex;   // each name as callers spell it -> its column, once found
    int m_current = 0;
    std::optional<InsertTarget> m_target;
    std::optional<PendingRow> m_pending;
    // The ticket for the generated key of the row posted last, while the backend holds it back.
    quint64 m_keyTicket = 0;
    // The columns of the previous post, reused while each row assigns the same ones.
    QVector<bool> m_postedAssigned;
    QStringList m_postedColumns;
};
