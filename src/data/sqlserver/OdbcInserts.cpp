/*
 * Sends inserts for the SQL Server backend over statements that m_newStatement supplies. Insert
 * sends one row at once. Post gathers rows of one table and column set, sends every full batch,
 * and keeps the newest row back. Key sends that held row alone to read its generated key, and
 * Flush sends whatever is left. Statements for a single keyed row, or for a full batch, are
 * prepared once and cached by their shape. A failed statement drops both its cached statement and
 * the rows gathered behind it.
 */
#include "data/sqlserver/OdbcInserts.h"

#include "base/Exception.h"
#include "data/SqlIdentifiers.h"

TOdbcInserts::TOdbcInserts(NewStatement newStatement) : m_newStatement(std::move(newStatement)) {}

TOdbcInserts::~TOdbcInserts() = default;

void TOdbcInserts::SetCodePageColumns(const QString &table, const QHash<QString, QString> &columns)
{
    // Keyed by the lower-case table name, which ShapeOf looks up the same way; a later call for
    // the same table replaces the earlier columns.
    m_codePageColumns.insert(table.toLower(), columns);
}

InsertShape TOdbcInserts::ShapeOf(const QString &table, const QStringList &columns, int rows, bool wantKey) const
{
    return InsertShape{table, columns, m_codePageColumns.value(table.toLower()), rows, wantKey};
}

QVariant TOdbcInserts::Insert(const TableInfo &table, const QStringList &columns, const QVector<QVariant> &values)
{
    // Gathered rows go first, so the rows reach the server in the order they were given.
    Flush();
    return Send(ShapeOf(table.name, columns, 1, !table.identityColumn.isEmpty()), table.identityColumn, {values}, 0);
}

quint64 TOdbcInserts::Post(const TableInfo &table, const QStringList &columns, const QVector<QVariant> &values)
{
    // A row for another table or column set sends the gathered rows before a new gathering starts.
    if (!m_gathered.rows.empty() && (m_gathered.table != table.name || m_gathered.columns != columns))
        Flush();
    if (m_gathered.rows.empty())
        m_gathered = Gathered{table.name, table.identityColumn, columns, {}, 0};
    m_gathered.rows.push_back(values);
    m_gathered.lastTicket = ++m_tickets;
    // The rows before the held one fill a statement: they go.
    const size_t perInsert = size_t(RowsPerInsert(ShapeOf(table.name, columns, 1, false)));
    if (m_gathered.rows.size() > perInsert)
        SendGathered(perInsert);
    return m_gathered.lastTicket;
}

QVariant TOdbcInserts::Key(quint64 ticket)
{
    // Repeated calls for the ticket already keyed return the cached key without sending anything;
    // ticket 0 is never looked up.
    if (ticket != 0 && ticket == m_keyedTicket)
        return m_keyedKey;
    // Only the newest gathered row can still be sent alone; an older ticket's row has already gone
    // out in a batch without its key.
    if (m_gathered.rows.empty() || ticket != m_gathered.lastTicket)
        throw EDatabaseError(QStringLiteral("该行已与其他行一起写入，其生成的键值没有读回。"));
    const Gathered held{m_gathered.table, m_gathered.identityColumn, m_gathered.columns, {m_gathered.rows.back()}, ticket};
    // The held row is taken out before Flush, so the rows gathered before it go first, and it then
    // goes alone with the key query.
    m_gathered.rows.pop_back();
    Flush();
    m_keyedKey = Send(ShapeOf(held.table, held.columns, 1, !held.identityColumn.isEmpty()), held.identityColumn, held.rows, 0);
    m_keyedTicket = ticket;
    return m_keyedKey;
}

void TOdbcInserts::Flush()
{
    // Batches are sized for this table's columns: 250 gathered rows at 100 per insert go as 100,
    // 100 and 50.
    const size_t perInsert = size_t(RowsPerInsert(ShapeOf(m_gathered.table, m_gathered.columns, 1, false)));
    while (!m_gathered.rows.empty())
        SendGathered(qMin(perInsert, m_gathered.rows.size()));
}

void TOdbcInserts::Drop()
{
    m_gathered.rows.clear();
}

void TOdbcInserts::SendGathered(size_t count)
{
    try {
        // Sends the first count gathered rows; from 0 with the shape's row count limits the
        // markers to those rows.
        Send(ShapeOf(m_gathered.table, m_gathered.columns, int(count), false), m_gathered.identityColumn, m_gathered.rows, 0);
    } catch (...) {
        // The transaction fails with them: the rows gathered after them go nowhere either.
        m_gathered.rows.clear();
        throw;
    }
    // The rows are removed only after a successful send, so a failure never skips rows silently.
    m_gathered.rows.erase(m_gathered.rows.begin(), m_gathered.rows.begin() + std::ptrdiff_t(count));
}

QVariant TOdbcInserts::Send(const InsertShape &shape, const QString &identityColumn, const std::vector<QVector<QVariant>> &rows, size_t from)
{
    // A row with its key, and a full batch, run again and again: prepared once, bound once. Any
    // other count of rows runs once, without a prepared handle to free afterwards.
    const bool reused = shape.wantKey ? shape.rows == 1 : shape.rows == RowsPerInsert(shape);
    // The key joins the table and column set to the row count and whether the key is wanted, so
    // each cached text and its markers fit one shape.
    const QString key = ColumnSetKey(shape.table, shape.columns) + QStringLiteral("|%1|%2").arg(shape.rows).arg(shape.wantKey);
    auto found = m_prepared.find(key);
    std::unique_ptr<TOdbcStatement> once;
    InsertText onceText;
    if (reused && found == m_prepared.end()) {
        Prepared prepared{m_newStatement(), InsertTextFor(shape)};
        prepared.statement->Prepare(prepared.text.sql);
        found = m_prepared.emplace(key, std::move(prepared)).first;
    }
    if (!reused) {
        // Any other row count, such as the final part of a flush, gets a fresh statement that is
        // freed when this function returns.
        once = m_newStatement();
        onceText = InsertTextFor(shape);
    }
    TOdbcStatement &statement = reused ? *found->second.statement : *once;
    const InsertText &text = reused ? found->second.text : onceText;
    QVector<QVariant> values;
    values.reserve(qsizetype(text.markers.size()));
    // Each marker takes the value of its (row, column) pair, counted from `from`.
    for (const auto &[row, column] : text.markers)
        values << rows.at(from + size_t(row)).at(column);
    try {
        if (reused)
            statement.Execute(values);
        else
            statement.ExecuteDirect(text.sql, values);
        // The result sets are read in either case, so the check's refusal and the generated key
        // are both seen.
        const QVariant generated = ReadResults(statement);
        // SCOPE_IDENTITY() is NULL when the table generates no key; that must stay NULL, not become 0.
        return identityColumn.isEmpty() || generated.isNull() ? QVariant() : QVariant(generated.toLongLong());
    } catch (...) {
        // The failed batch may still hold results, and with them the connection's one result
        // stream: the statement goes, its handle freed with whatever it held.
        if (reused)
            m_prepared.erase(found);
        // The error goes on to the caller after the cached statement is dropped; in SendGathered,
        // the rows gathered behind it are cleared as well.
        throw;
    }
}

QVariant TOdbcInserts::ReadResults(TOdbcStatement &statement)
{
    QVariant key;
    // Every result set is visited, including ones from triggers, until none remain.
    for (bool more = statement.MoveToResultSet(); more; more = statement.NextResultSet()) {
        const QStringList names = statement.ColumnNames();
        // The only result sets the statement itself returns have one column and one row, so
        // anything else is passed over.
        if (names.size() != 1 || !statement.Fetch())
            continue; // rows that a trigger returned
        if (names.front() == QLatin1String(RefusedColumnColumn)) {
            const QString column = statement.Value(0).toString();
            // The results are closed before the throw, so the statement holds no pending results.
            statement.CloseResults();
            throw EOleException(QStringLiteral("列“%1”的文本含有该列代码页无法保存的字符，这一行没有写入。").arg(column), ResultCode::Conversion,
                                0, QStringLiteral("22018"));
        }
        // The key is taken from the key query's own column, so a trigger's one-column result is
        // not taken for it.
        if (names.front() == QLatin1String(InsertedKeyColumn))
            key = statement.Value(0);
    }
    return key;
}
