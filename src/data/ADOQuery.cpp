/*
 * Runs one statement on a connection, keeps its whole result in memory, and lets callers move
 * forward through the rows or insert rows into the single table the statement reads. Open sends
 * SQLText through the connection's provider and builds a lower-case column index. FindField and
 * FieldByName hand out TField handles that call back into ValueAt and AssignAt. Insert starts a
 * pending row, Target describes the base table once per opened result, and Post sends the assigned
 * columns through PostRow, keeping only the stored row. Close resets all of this, and SetSQLText
 * closes first, so a new statement never sees the old result's indexes, target or key ticket.
 */
#include "data/ADOQuery.h"

#include <utility>

#include "data/ADOConnection.h"
#include "data/BaseTable.h"
#include "base/Exception.h"

namespace {

// CR, LF and CR LF each end a line: "a\r\nb\n" gives ["a","b"], "a\n\nb" gives ["a","","b"], and
// empty text gives no lines.
QStringList SplitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines << text.mid(start, i - start);
            // CR LF is taken as one break, so it does not yield an extra empty line.
            i += (c == QLatin1Char('\r') && i + 1 < size && text[i + 1] == QLatin1Char('\n')) ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    // A final line break ends the last line; it does not begin an empty one.
    if (start < size)
        lines << text.mid(start);
    return lines;
}

// Also true when there are no lines at all.
bool IsBlankStatement(const QStringList &lines)
{
    for (const QString &line : lines) {
        if (!line.trimmed().isEmpty())
            return false;
    }
    return true;
}

} // namespace

TADOQuery::TADOQuery(TADOConnection *connection) : m_connection(connection) {}

TADOQuery::~TADOQuery() = default;

TADOConnection *TADOQuery::Connection() const
{
    return m_connection;
}

void TADOQuery::SetSQLText(const QString &sql)
{
    Close();
    // Kept as lines so that SQLText rebuilds the statement with CR LF endings, whatever breaks the
    // caller used.
    m_lines = SplitLines(sql);
}

QString TADOQuery::SQLText() const
{
    QString text;
    for (const QString &line : m_lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

void TADOQuery::Open()
{
    if (m_active)
        return;
    if (!m_connection)
        throw EDatabaseError(QStringLiteral("查询没有连接到数据库"));
    if (IsBlankStatement(m_lines))
        throw EDatabaseError(QStringLiteral("查询没有要执行的 SQL 语句"));
    // A closed connection is opened here, and a dropped one is opened anew when no transaction is
    // running on it.
    m_connection->Open();
    ResultSet result = m_connection->Provider().Execute(SQLText());
    // On any throw here the query stays closed and m_result is left as it was.
    if (!result.returnsRows)
        throw EDatabaseError(QStringLiteral("SQL 语句没有返回结果集"));
    m_result = std::move(result);
    for (int i = 0; i < m_result.columns.size(); ++i) {
        const QString key = m_result.columns.at(i).toLower();
        // With duplicate names the first column wins: for columns "ID" and "id", the key "id" maps
        // to 0.
        if (!m_columnIndex.contains(key))
            m_columnIndex.insert(key, i);
    }
    m_current = 0;
    m_active = true;
}

void TADOQuery::Close()
{
    m_active = false;
    m_result = ResultSet();
    m_droppedRows = 0;
    m_columnIndex.clear();
    m_nameIndex.clear();
    m_postedAssigned.clear();
    m_postedColumns.clear();
    m_current = 0;
    m_target.reset();
    m_pending.reset();
    m_keyTicket = 0;
}

bool TADOQuery::Active() const
{
    return m_active;
}

void TADOQuery::CheckActive() const
{
    if (!m_active)
        throw EDatabaseError(QStringLiteral("数据集已关闭，不能执行此操作"));
}

bool TADOQuery::Eof() const
{
    if (!m_active)
        return true;
    // A pending insert row counts as a current row.
    if (m_pending)
        return false;
    return m_current >= static_cast<int>(m_result.rows.size());
}

int TADOQuery::RecordCount() const
{
    CheckActive();
    // Rows that Post dropped still count: on a "top 0" result, the first post adds 0 dropped and
    // keeps 1 row, the second adds 1 dropped and keeps 1 row, giving 2.
    return m_droppedRows + static_cast<int>(m_result.rows.size());
}

void TADOQuery::Next()
{
    CheckActive();
    // The posted row becomes current at index 0, so Next does not move past it.
    if (m_pending) {
        Post();
        return;
    }
    // At the end Next does nothing, so m_current never goes beyond the row count.
    if (m_current < static_cast<int>(m_result.rows.size()))
        ++m_current;
}

TField TADOQuery::FieldByName(const QString &name)
{
    if (const std::optional<TField> field = FindField(name))
        return *field;
    throw EDatabaseError(QStringLiteral("找不到字段 '%1'").arg(name));
}

std::optional<TField> TADOQuery::FindField(const QString &name)
{
    // Callers name the same few columns on every row; the case-folded look-up is done once each.
    if (const auto known = m_nameIndex.constFind(name); known != m_nameIndex.constEnd())
        return TField(this, known.value());
    const auto found = m_columnIndex.constFind(name.toLower());
    // Absent names are not remembered, so each look-up of a missing column folds the name again.
    if (found == m_columnIndex.constEnd())
        return std::nullopt;
    m_nameIndex.insert(name, found.value());
    return TField(this, found.value());
}

const TADOQuery::InsertTarget &TADOQuery::Target()
{
    if (m_target)
        return *m_target;
    // Described once per opened result; Close clears m_target, so a new statement is described
    // anew.
    const QString tableName = SingleBaseTable(SQLText());
    if (tableName.isEmpty())
        throw EDatabaseError(QStringLiteral("不能插入行: 语句读取的不是单个表"));
    InsertTarget target;
    target.table = m_connection->Provider().DescribeTable(tableName);
    for (const QString &column : m_result.columns) {
        // A result column that the table description does not list gets ColumnKind::Other.
        const ColumnInfo *info = target.table->Find(column);
        target.kinds << (info ? info->kind : ColumnKind::Other);
    }
    if (!target.table->identityColumn.isEmpty())
        target.identityIndex = m_columnIndex.value(target.table->identityColumn.toLower(), -1);
    m_target = std::move(target);
    return *m_target;
}

void TADOQuery::Insert()
{
    CheckActive();
    if (m_pending) {
        // A row with at least one assigned field is posted; a row with none is dropped without
        // reaching the database.
        if (m_pending->assigned.contains(true))
            Post();
        else
            m_pending.reset();
    }
    // Resolving the target before the row is created makes a statement that does not read a single
    // table fail before the query enters the insert state.
    Target();
    PendingRow row;
    row.values.resize(m_result.columns.size());
    row.assigned.fill(false, m_result.columns.size());
    m_pending = std::move(row);
}

void TADOQuery::Post()
{
    CheckActive();
    if (!m_pending)
        throw EDatabaseError(QStringLiteral("数据集不在插入状态"));
    const InsertTarget &target = Target();
    // The column list is rebuilt only when the set of assigned columns differs from the last post,
    // so rows that each assign the same columns reuse it.
    if (m_pending->assigned != m_postedAssigned) {
        m_postedColumns.clear();
        for (int i = 0; i < m_result.columns.size(); ++i) {
            if (m_pending->assigned.at(i))
                m_postedColumns << m_result.columns.at(i);
        }
        m_postedAssigned = m_pending->assigned;
    }
    QVector<QVariant> values;
    values.reserve(m_postedColumns.size());
    for (int i = 0; i < m_result.columns.size(); ++i) {
        if (m_pending->assigned.at(i))
            values << m_pending->values.at(i);
    }
    // Connected is false for a dropped connection too, and Post does not reopen it.
    if (!m_connection->Connected())
        throw EDatabaseError(QStringLiteral("不能保存该行: 数据库连接已关闭"));
    // Column names and values are passed in the same order, that of the result columns.
    const PostedRow posted = m_connection->Provider().PostRow(*target.table, m_postedColumns, values);
    QVector<QVariant> stored = std::move(m_pending->values);
    // A ticket is kept only when there is an identity column; a null key means the backend holds
    // it back, and ValueAt asks for it later with the ticket.
    m_keyTicket = target.identityIndex >= 0 ? posted.ticket : 0;
    if (target.identityIndex >= 0 && !posted.key.isNull())
        stored[target.identityIndex] = posted.key;
    m_pending.reset();
    // The rows held so far are dropped but counted, so the stored row becomes the only row and is
    // current.
    m_droppedRows += static_cast<int>(m_result.rows.size());
    m_result.rows.clear();
    m_result.rows.push_back(std::move(stored));
    m_current = 0;
}

bool TADOQuery::Inserting() const
{
    return m_pending.has_value();
}

QVariant TADOQuery::ValueAt(int index)
{
    // value() gives an invalid QVariant for an index outside the row.
    if (m_pending)
        return m_pending->values.value(index);
    if (!m_active || m_current >= static_cast<int>(m_result.rows.size()))
        return QVariant();
    // std::exchange clears the ticket before the call, so the backend is asked at most once; a
    // null answer leaves the posted value in place.
    if (m_keyTicket != 0 && m_target && index == m_target->identityIndex) {
        const quint64 ticket = std::exchange(m_keyTicket, 0);
        const QVariant key = m_connection->Provider().PostedRowKey(ticket);
        if (!key.isNull())
            m_result.rows[m_current][index] = key;
    }
    return m_result.rows[m_current].value(index);
}

void TADOQuery::AssignAt(int index, const QVariant &value)
{
    if (!m_pending)
        throw EDatabaseError(QStringLiteral("不能给字段 '%1' 赋值: 数据集没有在插入行").arg(m_result.columns.value(index)));
    const InsertTarget &target = Target();
    // Values are converted when assigned, so Post sends them already in the column's type.
    m_pending->values[index] = ConvertForColumn(value, target.kinds.at(index));
    m_pending->assigned[index] = true;
}
