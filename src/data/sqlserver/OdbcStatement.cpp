/*
 * Wraps one ODBC statement handle of a connection: it runs SQL, prepared or direct, with bound
 * values, then walks the result sets, rows and typed column values. Each run first closes pending
 * results, binds through m_parameters, arms the watchdog, and passes the return code to Check.
 * Check turns a failure into a connection-lost, time-out or diagnostic exception, after closing
 * the results. Column descriptions are cached per result set and dropped whenever the cursor moves
 * to another result or closes. ReadAll is the usual path: the rows affected, the first result set
 * with columns and all its rows, then the rest of the batch drained and the cursor closed.
 */
#include "data/sqlserver/OdbcStatement.h"

#include "data/sqlserver/OdbcConnection.h"
#include "data/sqlserver/OdbcDiagnostics.h"
#include "data/sqlserver/OdbcText.h"
#include "data/sqlserver/OdbcWatchdog.h"

#include <QDateTime>

#include <sql.h>
#include <sqlext.h>

#include <cstring>
#include <type_traits>

static_assert(std::is_same_v<SQLLEN, std::int64_t>, "indicators are kept as 64-bit integers");
// Wide and fromUtf16 reinterpret SQLWCHAR buffers as UTF-16 units; this holds them to the same
// width.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "wide characters are UTF-16 units");

namespace {

// SQL Server's own types that the driver reports beyond the standard ones.
constexpr SQLSMALLINT SqlSsTime2 = -154;
constexpr SQLSMALLINT SqlSsTimestampOffset = -155;

SQLWCHAR *Wide(const QString &text)
{
    // The const_cast is for ODBC signatures that take non-const pointers. The pointer is valid
    // only while `text` lives unchanged, so it is used only for the call it is passed to.
    return reinterpret_cast<SQLWCHAR *>(const_cast<QChar *>(text.constData()));
}

bool IsTextType(SQLSMALLINT type)
{
    switch (type) {
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_LONGVARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_WLONGVARCHAR:
    // SQL_GUID is listed so a uniqueidentifier comes back as its string form.
    case SQL_GUID:
        return true;
    default:
        return false;
    }
}

} // namespace

TOdbcStatement::TOdbcStatement(void *connectionHandle, int timeoutSeconds, TOdbcWatchdog *watchdog, bool *connectionLost)
    : m_connection(connectionHandle), m_timeoutSeconds(timeoutSeconds), m_watchdog(watchdog), m_connectionLost(connectionLost)
{
    // No statement handle exists yet, so the diagnostics are read from the connection handle.
    if (!SQL_SUCCEEDED(m_statement.Allocate(connectionHandle)))
        throw SqlServerDiagError(ReadDiagRecords(SQL_HANDLE_DBC, connectionHandle), false,
                                 QStringLiteral("无法在连接上分配语句句柄"));
    // m_statement owns and frees the handle; m_handle is the raw value the ODBC calls take.
    m_handle = m_statement.Get();
    // FreeTDS applies this to every wait for the server's answer; on expiry it cancels the batch
    // and reports HYT00, and when the server does not answer the cancel either, within as long
    // again, it gives the connection up.
    const SQLRETURN t = SQLSetStmtAttr(m_handle, SQL_ATTR_QUERY_TIMEOUT,
                                       reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(timeoutSeconds)), SQL_IS_UINTEGER);
    if (!SQL_SUCCEEDED(t))
        throw SqlServerDiagError(ReadDiagRecords(SQL_HANDLE_STMT, m_handle), false,
                                 QStringLiteral("ODBC 驱动不接受语句时限"));
}

TOdbcStatement::~TOdbcStatement()
{
    // Whatever results are pending go first; the handle itself goes with m_statement.
    CloseResults();
}

void TOdbcStatement::Check(short result, const char *what)
{
    // SQL_NO_DATA is no failure: Fetch, DrainResults and ReadBinary test it themselves.
    if (SQL_SUCCEEDED(result) || result == SQL_NO_DATA)
        return;
    // The records first: any later call on the handle clears them.
    const auto records = ReadDiagRecords(SQL_HANDLE_STMT, m_handle);
    // This is read before CloseResults, which disarms the watch and clears m_watch.
    const bool timedOut = m_watchdog && m_watch != 0 && m_watchdog->Fired(m_watch);
    bool lost = OdbcConnectionDead(m_connection);
    for (const OdbcDiagRecord &record : records)
        lost = lost || record.sqlState.startsWith(QLatin1String("08"));
    // The results are closed before throwing, so the connection can take its next statement.
    CloseResults();
    if (lost && m_connectionLost)
        *m_connectionLost = true;
    // Lost wins over timed out, and timed out over a plain error. A cancel that left the
    // connection dead is therefore reported as lost.
    if (lost)
        throw OdbcConnectionLostError(records);
    if (timedOut)
        throw OdbcStatementTimeoutError(m_timeoutSeconds);
    throw SqlServerDiagError(records, true, QString::fromUtf8(what));
}

void TOdbcStatement::StartWatch()
{
    // Any earlier watch is ended first, so a statement has at most one armed.
    EndWatch();
    if (m_watchdog)
        m_watch = m_watchdog->Arm(m_handle, m_timeoutSeconds);
}

void TOdbcStatement::EndWatch() noexcept
{
    if (m_watchdog && m_watch != 0)
        m_watchdog->Disarm(m_watch);
    // A zero m_watch means no watch is armed.
    m_watch = 0;
}

void TOdbcStatement::CloseResults() noexcept
{
    EndWatch();
    // On a statement whose batch has results pending, FreeTDS cancels the batch and reads the
    // server's answer to the cancel, so the next statement of the connection can be sent.
    SQLFreeStmt(m_handle, SQL_CLOSE);
    // After a close, the cached column description belongs to no result.
    m_described = false;
}

// Walks the batch's remaining results so that errors raised later in it reach Check as exceptions;
// otherwise CloseResults' cancel would drop them.
void TOdbcStatement::DrainResults()
{
    for (;;) {
        const SQLRETURN r = SQLMoreResults(m_handle);
        if (r == SQL_NO_DATA)
            break;
        Check(r, "无法读取批处理的下一个结果");
    }
    EndWatch();
    m_described = false;
}

void TOdbcStatement::Prepare(const QString &sql)
{
    CloseResults();
    // A new statement: its markers are bound anew.
    SQLFreeStmt(m_handle, SQL_RESET_PARAMS);
    m_parameters.Clear();
    Check(SQLPrepareW(m_handle, Wide(sql), SQLINTEGER(sql.size())), "无法准备语句");
}

void TOdbcStatement::Bind(const QVector<QVariant> &values)
{
    // Assign decides which markers need binding. ODBC reads the bound buffers at execute time, so
    // each slot's buffer and indicator must keep their addresses until then.
    const TOdbcBoundParameters::Binding binding = m_parameters.Assign(values);
    if (binding.reset)
        SQLFreeStmt(m_handle, SQL_RESET_PARAMS);
    for (const size_t index : binding.bind) {
        TOdbcBoundParameters::Slot &slot = m_parameters.At(index);
        const OdbcParameter &type = slot.declared;
        // Markers are numbered from 1; the buffer length is in bytes.
        const SQLRETURN r = SQLBindParameter(m_handle, SQLUSMALLINT(index + 1), SQL_PARAM_INPUT, type.cType, type.sqlType, type.columnSize,
                                             type.digits, slot.buffer.data(), SQLLEN(slot.buffer.size()), &slot.indicator);
        Check(r, "无法为语句绑定参数值");
    }
}

void TOdbcStatement::Execute(const QVector<QVariant> &values)
{
    CloseResults();
    Bind(values);
    // The watch is armed before the call, so a hang inside SQLExecute is cancelled.
    StartWatch();
    Check(SQLExecute(m_handle), "无法执行语句");
}

void TOdbcStatement::ExecuteDirect(const QString &sql, const QVector<QVariant> &values)
{
    CloseResults();
    Bind(values);
    StartWatch();
    Check(SQLExecDirectW(m_handle, Wide(sql), SQLINTEGER(sql.size())), "无法执行语句");
}

int TOdbcStatement::ColumnCount()
{
    SQLSMALLINT count = 0;
    Check(SQLNumResultCols(m_handle, &count), "无法读取结果的列数");
    return count;
}

// Skips results that have no columns, such as an INSERT's row count, until one has columns. For an
// INSERT followed by a SELECT of its key, the first pass finds 0 columns and moves on, and the
// second finds 1.
bool TOdbcStatement::MoveToResultSet()
{
    for (;;) {
        m_described = false;
        if (ColumnCount() > 0)
            return true;
        const SQLRETURN r = SQLMoreResults(m_handle);
        if (r == SQL_NO_DATA) {
            // Nothing more will be awaited from the server, so the watch ends.
            EndWatch();
            return false;
        }
        Check(r, "无法读取批处理的下一个结果");
    }
}

bool TOdbcStatement::NextResultSet()
{
    m_described = false;
    const SQLRETURN r = SQLMoreResults(m_handle);
    if (r == SQL_NO_DATA) {
        EndWatch();
        return false;
    }
    Check(r, "无法读取批处理的下一个结果");
    // Having left the current result, it skips any column-less ones after it.
    return MoveToResultSet();
}

void TOdbcStatement::DescribeColumns()
{
    if (m_described)
        return;
    const int count = ColumnCount();
    // A column left as SQL_UNKNOWN_TYPE is read as text by Value's default branch.
    m_columnTypes.assign(size_t(count), SQL_UNKNOWN_TYPE);
    m_columnNames.clear();
    for (int i = 0; i < count; ++i) {
        SQLWCHAR name[256] = {};
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = 0;
        Check(SQLDescribeColW(m_handle, SQLUSMALLINT(i + 1), name, SQLSMALLINT(std::size(name)), &nameLength, &type, &size, &digits,
                              &nullable),
              "无法读取结果列的说明");
        m_columnTypes[size_t(i)] = type;
        // nameLength gives the full length even when the name was cut, so it is clamped to 255,
        // which leaves room for the terminator; a 300-character name keeps its first 255.
        m_columnNames << QString::fromUtf16(reinterpret_cast<const char16_t *>(name),
                                            qMin<qsizetype>(nameLength, qsizetype(std::size(name)) - 1));
    }
    m_described = true;
}

QStringList TOdbcStatement::ColumnNames()
{
    DescribeColumns();
    return m_columnNames;
}

bool TOdbcStatement::Fetch()
{
    DescribeColumns();
    const SQLRETURN r = SQLFetch(m_handle);
    if (r == SQL_NO_DATA)
        return false;
    Check(r, "无法读取下一行");
    return true;
}

QVariant TOdbcStatement::ReadText(int column)
{
    const auto value = ReadTextInPieces(
        [&](char16_t *buffer, long long bufferBytes) {
            SQLLEN indicator = 0;
            const SQLRETURN r = SQLGetData(m_handle, SQLUSMALLINT(column + 1), SQL_C_WCHAR, buffer, SQLLEN(bufferBytes), &indicator);
            Check(r, "无法读取文本值");
            return TextPiece{r, indicator};
        },
        m_textPieceChars);
    // NULL comes back as a typed null QString, so the column's type is kept.
    return value ? QVariant(*value) : QVariant(QMetaType::fromType<QString>());
}

QVariant TOdbcStatement::ReadBinary(int column)
{
    QByteArray bytes;
    QByteArray piece(64 * 1024, '\0');
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN r = SQLGetData(m_handle, SQLUSMALLINT(column + 1), SQL_C_BINARY, piece.data(), SQLLEN(piece.size()), &indicator);
        Check(r, "无法读取二进制值");
        if (r == SQL_NO_DATA)
            break;
        if (indicator == SQL_NULL_DATA)
            return QVariant(QMetaType::fromType<QByteArray>());
        // The value is cut when the driver returns SQL_SUCCESS_WITH_INFO with no total or a total
        // above the piece. For a 100000-byte value, the first call appends 65536 bytes and the
        // second appends the remaining 34464 and stops.
        const bool more = r == SQL_SUCCESS_WITH_INFO && (indicator == SQL_NO_TOTAL || indicator > piece.size());
        bytes.append(piece.constData(), more ? piece.size() : qMin<qsizetype>(indicator, piece.size()));
        if (!more)
            break;
    }
    return bytes;
}

bool TOdbcStatement::ReadFixed(int column, short cType, void *buffer, long bufferBytes)
{
    SQLLEN indicator = 0;
    Check(SQLGetData(m_handle, SQLUSMALLINT(column + 1), cType, buffer, bufferBytes, &indicator), "无法读取值");
    // For NULL it returns false and leaves the buffer as it was.
    return indicator != SQL_NULL_DATA;
}

QVariant TOdbcStatement::ReadDecimal(int column)
{
    // Read as the server's decimal text: its nearest double is the value, where a conversion
    // done in binary by the driver may be one unit off.
    const QVariant text = ReadText(column);
    if (text.isNull())
        return QVariant(QMetaType::fromType<double>());
    bool ok = false;
    const double value = text.toString().toDouble(&ok);
    // Text that does not parse as a number is returned as text, so its value is kept.
    return ok ? QVariant(value) : text;
}

QVariant TOdbcStatement::ReadTimestamp(int column)
{
    SQL_TIMESTAMP_STRUCT stamp{};
    if (!ReadFixed(column, SQL_C_TYPE_TIMESTAMP, &stamp, sizeof stamp))
        return QVariant(QMetaType::fromType<QDateTime>());
    // Nanoseconds become milliseconds: 123456789 ns gives 123 ms, and the rest is dropped.
    return QDateTime(QDate(stamp.year, stamp.month, stamp.day),
                     QTime(stamp.hour, stamp.minute, stamp.second, int(stamp.fraction / 1000000u)));
}

QVariant TOdbcStatement::Value(int column)
{
    DescribeColumns();
    const SQLSMALLINT type = m_columnTypes.at(size_t(column));
    if (IsTextType(type))
        return ReadText(column);
    switch (type) {
    case SQL_BIT:
    case SQL_TINYINT:
    case SQL_SMALLINT:
    // Bit, tinyint, smallint and int all come back as int; a bit gives 0 or 1.
    case SQL_INTEGER: {
        SQLINTEGER number = 0;
        return ReadFixed(column, SQL_C_SLONG, &number, sizeof number) ? QVariant(int(number)) : QVariant(QMetaType::fromType<int>());
    }
    case SQL_BIGINT: {
        SQLBIGINT number = 0;
        return ReadFixed(column, SQL_C_SBIGINT, &number, sizeof number) ? QVariant(qlonglong(number))
                                                                        : QVariant(QMetaType::fromType<qlonglong>());
    }
    case SQL_DECIMAL:
    case SQL_NUMERIC:
        return ReadDecimal(column);
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE: {
        double real = 0;
        return ReadFixed(column, SQL_C_DOUBLE, &real, sizeof real) ? QVariant(real) : QVariant(QMetaType::fromType<double>());
    }
    case SQL_DATE:
    case SQL_TYPE_DATE: {
        SQL_DATE_STRUCT date{};
        return ReadFixed(column, SQL_C_TYPE_DATE, &date, sizeof date) ? QVariant(QDate(date.year, date.month, date.day))
                                                                      : QVariant(QMetaType::fromType<QDate>());
    }
    case SQL_TIME:
    case SQL_TYPE_TIME:
    case SqlSsTime2: {
        SQL_TIME_STRUCT time{};
        // SQL_TIME_STRUCT has no fraction, so times come back to the whole second.
        return ReadFixed(column, SQL_C_TYPE_TIME, &time, sizeof time) ? QVariant(QTime(time.hour, time.minute, time.second))
                                                                      : QVariant(QMetaType::fromType<QTime>());
    }
    case SQL_TIMESTAMP:
    case SQL_TYPE_TIMESTAMP:
    case SqlSsTimestampOffset:
        return ReadTimestamp(column);
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        return ReadBinary(column);
    default:
        return ReadText(column);
    }
}

long long TOdbcStatement::RowsAffected()
{
    // -1 stands for a count the driver cannot give.
    SQLLEN rows = -1;
    if (!SQL_SUCCEEDED(SQLRowCount(m_handle, &rows)))
        return -1;
    return rows;
}

ResultSet TOdbcStatement::ReadAll()
{
    ResultSet result;
    // The count is read before moving on, so it belongs to the batch's first result.
    result.rowsAffected = int(RowsAffected());
    if (MoveToResultSet()) {
        result.returnsRows = true;
        result.columns = ColumnNames();
        const int count = int(result.columns.size());
        while (Fetch()) {
            QVector<QVariant> row;
            row.reserve(count);
            for (int i = 0; i < count; ++i)
                row << Value(i);
            result.rows.push_back(std::move(row));
        }
        // Draining after the rows brings errors raised later in the batch to the caller.
        DrainResults();
    }
    // This runs whether or not a result set was found, so the handle is left with no results
    // pending.
    CloseResults();
    return result;
}
