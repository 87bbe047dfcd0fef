#include "data/sqlserver/OdbcStatement.h"

#include "data/sqlserver/OdbcDiagnostics.h"
#include "data/sqlserver/OdbcText.h"

#include <QDateTime>

#include <sql.h>
#include <sqlext.h>

#include <cstring>
#include <type_traits>

static_assert(std::is_same_v<SQLLEN, std::int64_t>, "indicators are kept as 64-bit integers");
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "wide characters are UTF-16 units");

namespace {

// SQL Server's own types that the driver reports beyond the standard ones.
constexpr SQLSMALLINT SqlSsTime2 = -154;
constexpr SQLSMALLINT SqlSsTimestampOffset = -155;

// Text of more than this many UTF-16 units goes as nvarchar(max) rather than nvarchar(n).
constexpr qsizetype LongTextUnits = 4000;
constexpr qsizetype LongBinaryBytes = 8000;

SQLWCHAR *Wide(const QString &text)
{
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
    case SQL_GUID:
        return true;
    default:
        return false;
    }
}

} // namespace

TOdbcStatement::TOdbcStatement(void *connectionHandle, int timeoutSeconds)
{
    SQLHANDLE handle = SQL_NULL_HSTMT;
    const SQLRETURN r = SQLAllocHandle(SQL_HANDLE_STMT, connectionHandle, &handle);
    if (!SQL_SUCCEEDED(r))
        throw SqlServerDiagError(ReadDiagRecords(SQL_HANDLE_DBC, connectionHandle), false,
                                 QStringLiteral("Cannot allocate a statement on the connection"));
    m_handle = handle;
    // FreeTDS applies this to the execution and to every wait for the server's answer; on expiry
    // it cancels the batch and reports HYT00, leaving the connection usable.
    const SQLRETURN t = SQLSetStmtAttr(m_handle, SQL_ATTR_QUERY_TIMEOUT,
                                       reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(timeoutSeconds)), SQL_IS_UINTEGER);
    if (!SQL_SUCCEEDED(t)) {
        const auto records = ReadDiagRecords(SQL_HANDLE_STMT, m_handle);
        SQLFreeHandle(SQL_HANDLE_STMT, m_handle);
        m_handle = nullptr;
        throw SqlServerDiagError(records, false, QStringLiteral("The driver refuses a statement time-out"));
    }
}

TOdbcStatement::~TOdbcStatement()
{
    if (m_handle) {
        SQLFreeStmt(m_handle, SQL_CLOSE);
        SQLFreeHandle(SQL_HANDLE_STMT, m_handle);
    }
}

void TOdbcStatement::Check(short result, const char *what)
{
    if (SQL_SUCCEEDED(result) || result == SQL_NO_DATA)
        return;
    // The records first: any later call on the handle clears them.
    const auto records = ReadDiagRecords(SQL_HANDLE_STMT, m_handle);
    CloseResults();
    throw SqlServerDiagError(records, true, QString::fromLatin1(what));
}

void TOdbcStatement::CloseResults() noexcept
{
    // On a statement whose batch has results pending, FreeTDS cancels the batch and reads the
    // server's answer to the cancel, so the next statement of the connection can be sent.
    SQLFreeStmt(m_handle, SQL_CLOSE);
    m_described = false;
}

void TOdbcStatement::Prepare(const QString &sql)
{
    CloseResults();
    Check(SQLPrepareW(m_handle, Wide(sql), SQLINTEGER(sql.size())), "Cannot prepare the statement");
}

void TOdbcStatement::Bind(const QVector<QVariant> &values)
{
    SQLFreeStmt(m_handle, SQL_RESET_PARAMS);
    m_parameterData.assign(size_t(values.size()), QByteArray());
    m_indicators.assign(size_t(values.size()), 0);
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QVariant &value = values.at(i);
        QByteArray &data = m_parameterData[size_t(i)];
        SQLLEN &indicator = m_indicators[size_t(i)];
        SQLSMALLINT cType = SQL_C_WCHAR;
        SQLSMALLINT sqlType = SQL_WVARCHAR;
        SQLULEN columnSize = 1;
        SQLSMALLINT digits = 0;
        const int type = value.metaType().id();
        const bool isNull = value.isNull() || (type == QMetaType::QString && value.toString().isNull());
        if (isNull) {
            indicator = SQL_NULL_DATA;
        } else {
            switch (type) {
            case QMetaType::Bool: {
                const unsigned char bit = value.toBool() ? 1 : 0;
                data = QByteArray(reinterpret_cast<const char *>(&bit), sizeof bit);
                cType = SQL_C_BIT;
                sqlType = SQL_BIT;
                break;
            }
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::Long:
            case QMetaType::LongLong:
            case QMetaType::ULong:
            case QMetaType::ULongLong: {
                const SQLBIGINT number = value.toLongLong();
                data = QByteArray(reinterpret_cast<const char *>(&number), sizeof number);
                cType = SQL_C_SBIGINT;
                sqlType = SQL_BIGINT;
                columnSize = 19;
                break;
            }
            case QMetaType::Double:
            case QMetaType::Float: {
                const double number = value.toDouble();
                data = QByteArray(reinterpret_cast<const char *>(&number), sizeof number);
                cType = SQL_C_DOUBLE;
                sqlType = SQL_DOUBLE;
                columnSize = 15;
                break;
            }
            case QMetaType::QDateTime: {
                const QDateTime moment = value.toDateTime();
                SQL_TIMESTAMP_STRUCT stamp{};
                stamp.year = SQLSMALLINT(moment.date().year());
                stamp.month = SQLUSMALLINT(moment.date().month());
                stamp.day = SQLUSMALLINT(moment.date().day());
                stamp.hour = SQLUSMALLINT(moment.time().hour());
                stamp.minute = SQLUSMALLINT(moment.time().minute());
                stamp.second = SQLUSMALLINT(moment.time().second());
                stamp.fraction = SQLUINTEGER(moment.time().msec()) * 1000000u;
                data = QByteArray(reinterpret_cast<const char *>(&stamp), sizeof stamp);
                cType = SQL_C_TYPE_TIMESTAMP;
                sqlType = SQL_TYPE_TIMESTAMP;
                columnSize = 23;
                digits = 3;
                break;
            }
            case QMetaType::QByteArray: {
                data = value.toByteArray();
                cType = SQL_C_BINARY;
                sqlType = data.size() > LongBinaryBytes ? SQL_LONGVARBINARY : SQL_VARBINARY;
                columnSize = SQLULEN(qMax<qsizetype>(1, data.size()));
                break;
            }
            default: {
                const QString text = value.toString();
                data = QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * qsizetype(sizeof(char16_t)));
                sqlType = text.size() > LongTextUnits ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
                columnSize = SQLULEN(qMax<qsizetype>(1, text.size()));
                break;
            }
            }
            indicator = data.size();
        }
        if (data.isEmpty())
            data = QByteArray(2, '\0'); // a valid address for NULL and empty values
        const SQLRETURN r = SQLBindParameter(m_handle, SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, cType, sqlType, columnSize, digits,
                                             data.data(), SQLLEN(data.size()), &indicator);
        Check(r, "Cannot bind a value to the statement");
    }
}

void TOdbcStatement::Execute(const QVector<QVariant> &values)
{
    CloseResults();
    Bind(values);
    Check(SQLExecute(m_handle), "Cannot execute the statement");
}

void TOdbcStatement::ExecuteDirect(const QString &sql, const QVector<QVariant> &values)
{
    CloseResults();
    Bind(values);
    Check(SQLExecDirectW(m_handle, Wide(sql), SQLINTEGER(sql.size())), "Cannot execute the statement");
}

int TOdbcStatement::ColumnCount()
{
    SQLSMALLINT count = 0;
    Check(SQLNumResultCols(m_handle, &count), "Cannot count the columns of the result");
    return count;
}

bool TOdbcStatement::MoveToResultSet()
{
    for (;;) {
        m_described = false;
        if (ColumnCount() > 0)
            return true;
        const SQLRETURN r = SQLMoreResults(m_handle);
        if (r == SQL_NO_DATA)
            return false;
        Check(r, "Cannot read the next result of the batch");
    }
}

void TOdbcStatement::DescribeColumns()
{
    if (m_described)
        return;
    const int count = ColumnCount();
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
              "Cannot describe a column of the result");
        m_columnTypes[size_t(i)] = type;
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
    Check(r, "Cannot fetch the next row");
    return true;
}

QVariant TOdbcStatement::ReadText(int column)
{
    const auto value = ReadTextInPieces(
        [&](char16_t *buffer, long long bufferBytes) {
            SQLLEN indicator = 0;
            const SQLRETURN r = SQLGetData(m_handle, SQLUSMALLINT(column + 1), SQL_C_WCHAR, buffer, SQLLEN(bufferBytes), &indicator);
            Check(r, "Cannot read a text value");
            return TextPiece{r, indicator};
        },
        m_textPieceChars);
    return value ? QVariant(*value) : QVariant(QMetaType::fromType<QString>());
}

QVariant TOdbcStatement::ReadBinary(int column)
{
    QByteArray bytes;
    QByteArray piece(64 * 1024, '\0');
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN r = SQLGetData(m_handle, SQLUSMALLINT(column + 1), SQL_C_BINARY, piece.data(), SQLLEN(piece.size()), &indicator);
        Check(r, "Cannot read a binary value");
        if (r == SQL_NO_DATA)
            break;
        if (indicator == SQL_NULL_DATA)
            return QVariant(QMetaType::fromType<QByteArray>());
        const bool more = r == SQL_SUCCESS_WITH_INFO && (indicator == SQL_NO_TOTAL || indicator > piece.size());
        bytes.append(piece.constData(), more ? piece.size() : qMin<qsizetype>(indicator, piece.size()));
        if (!more)
            break;
    }
    return bytes;
}

QVariant TOdbcStatement::Value(int column)
{
    DescribeColumns();
    const SQLSMALLINT type = m_columnTypes.at(size_t(column));
    const SQLUSMALLINT number = SQLUSMALLINT(column + 1);
    SQLLEN indicator = 0;
    if (IsTextType(type))
        return ReadText(column);
    switch (type) {
    case SQL_BIT:
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER: {
        SQLINTEGER number32 = 0;
        Check(SQLGetData(m_handle, number, SQL_C_SLONG, &number32, sizeof number32, &indicator), "Cannot read a value");
        return indicator == SQL_NULL_DATA ? QVariant(QMetaType::fromType<int>()) : QVariant(int(number32));
    }
    case SQL_BIGINT: {
        SQLBIGINT number64 = 0;
        Check(SQLGetData(m_handle, number, SQL_C_SBIGINT, &number64, sizeof number64, &indicator), "Cannot read a value");
        return indicator == SQL_NULL_DATA ? QVariant(QMetaType::fromType<qlonglong>()) : QVariant(qlonglong(number64));
    }
    case SQL_DECIMAL:
    case SQL_NUMERIC: {
        // Read as the server's decimal text: its nearest double is the value, where a conversion
        // done in binary by the driver may be one unit off.
        const QVariant text = ReadText(column);
        if (text.isNull())
            return QVariant(QMetaType::fromType<double>());
        bool ok = false;
        const double value = text.toString().toDouble(&ok);
        return ok ? QVariant(value) : text;
    }
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE: {
        double real = 0;
        Check(SQLGetData(m_handle, number, SQL_C_DOUBLE, &real, sizeof real, &indicator), "Cannot read a value");
        return indicator == SQL_NULL_DATA ? QVariant(QMetaType::fromType<double>()) : QVariant(real);
    }
    case SQL_DATE:
    case SQL_TYPE_DATE: {
        SQL_DATE_STRUCT date{};
        Check(SQLGetData(m_handle, number, SQL_C_TYPE_DATE, &date, sizeof date, &indicator), "Cannot read a value");
        return indicator == SQL_NULL_DATA ? QVariant(QMetaType::fromType<QDate>()) : QVariant(QDate(date.year, date.month, date.day));
    }
    case SQL_TIME:
    case SQL_TYPE_TIME:
    case SqlSsTime2: {
        SQL_TIME_STRUCT time{};
        Check(SQLGetData(m_handle, number, SQL_C_TYPE_TIME, &time, sizeof time, &indicator), "Cannot read a value");
        return indicator == SQL_NULL_DATA ? QVariant(QMetaType::fromType<QTime>()) : QVariant(QTime(time.hour, time.minute, time.second));
    }
    case SQL_TIMESTAMP:
    case SQL_TYPE_TIMESTAMP:
    case SqlSsTimestampOffset: {
        SQL_TIMESTAMP_STRUCT stamp{};
        Check(SQLGetData(m_handle, number, SQL_C_TYPE_TIMESTAMP, &stamp, sizeof stamp, &indicator), "Cannot read a value");
        if (indicator == SQL_NULL_DATA)
            return QVariant(QMetaType::fromType<QDateTime>());
        return QDateTime(QDate(stamp.year, stamp.month, stamp.day),
                         QTime(stamp.hour, stamp.minute, stamp.second, int(stamp.fraction / 1000000u)));
    }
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
    SQLLEN rows = -1;
    if (!SQL_SUCCEEDED(SQLRowCount(m_handle, &rows)))
        return -1;
    return rows;
}

ResultSet TOdbcStatement::ReadAll()
{
    ResultSet result;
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
        for (;;) {
            const SQLRETURN r = SQLMoreResults(m_handle);
            if (r == SQL_NO_DATA)
                break;
            Check(r, "Cannot read the next result of the batch");
        }
    }
    CloseResults();
    return result;
}

bool OdbcDriverRegistered(const QString &name)
{
    SQLHENV environment = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment)))
        return false;
    SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), SQL_IS_UINTEGER);
    bool found = false;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    for (;;) {
        SQLWCHAR description[512] = {};
        SQLWCHAR attributes[2048] = {};
        SQLSMALLINT descriptionLength = 0;
        SQLSMALLINT attributesLength = 0;
        const SQLRETURN r = SQLDriversW(environment, direction, description, SQLSMALLINT(std::size(description)), &descriptionLength,
                                        attributes, SQLSMALLINT(std::size(attributes)), &attributesLength);
        if (!SQL_SUCCEEDED(r))
            break;
        direction = SQL_FETCH_NEXT;
        if (QString::fromUtf16(reinterpret_cast<const char16_t *>(description)).compare(name, Qt::CaseInsensitive) == 0) {
            found = true;
            break;
        }
    }
    SQLFreeHandle(SQL_HANDLE_ENV, environment);
    return found;
}
