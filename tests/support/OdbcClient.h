/*
 * Connects to an ODBC data source through the driver manager's wide-character calls and runs
 * statements on that connection, turning every failed call into an exception that carries the
 * driver's diagnostic records. TOdbcClient owns the environment and connection handles. A
 * TOdbcClientStatement allocates its own statement handle on the client's connection handle. Text
 * goes in and out as UTF-16, with QString's buffer passed straight through. Results come back as
 * rows of strings, one result set per call to Rows(), with NextResult() moving to the next.
 */
#pragma once
// A plain ODBC client for the endpoint's own tests: unixODBC and FreeTDS as any program would call
// them, nothing of the program's data layer, so that what a test sees is what the driver does with
// what the endpoint sent. Every failed call throws TOdbcClient::Failure with the diagnostic records.
#include <QString>
#include <QStringList>

#include <sql.h>
#include <sqlext.h>

#include <optional>
#include <stdexcept>
#include <vector>

class TOdbcClient {
public:
    // One diagnostic record: the SQLSTATE, the native error number and the message text.
    struct Record {
        QString state;
        int native = 0;
        QString text;
    };
    // The first record that reports an error (state, native, text), with all records behind it.
    struct Failure : std::runtime_error {
        // States of class 01 are warnings, so the first record outside that class supplies state,
        // native and text. If every record is a warning, or there are none, those stay empty and
        // zero, while what() still lists all records.
        explicit Failure(std::vector<Record> all)
            : std::runtime_error(Describe(all).toStdString()), records(std::move(all))
        {
            for (const Record &r : records) {
                if (!r.state.startsWith(QLatin1String("01"))) {
                    state = r.state;
                    native = r.native;
                    text = r.text;
                    break;
                }
            }
        }
        // Searches every record, warnings included, for the native number and a part of the
        // message, since the matching record need not come first.
        bool Holds(int number, const QString &message) const
        {
            for (const Record &r : records) {
                if (r.native == number && r.text.contains(message))
                    return true;
            }
            return false;
        }
        static QString Describe(const std::vector<Record> &records)
        {
            QStringList lines;
            for (const Record &r : records)
                lines << QStringLiteral("%1 (%2) %3").arg(r.state).arg(r.native).arg(r.text);
            // An empty list still gives a non-empty what() text.
            return records.empty() ? QStringLiteral("no diagnostic record") : lines.join(QLatin1Char('\n'));
        }
        std::vector<Record> records;
        QString state;
        int native = 0;
        QString text;
    };

    // The FreeTDS connection string for the endpoint, as the program's backend writes it.
    static QString ConnectString(int port, const QString &user = QStringLiteral("sa"), const QString &password = QStringLiteral("secret"),
                                 const QString &database = QStringLiteral("venue"))
    {
        // %1 takes the port. The multi-argument arg() then fills %2, %3 and %4 with user, password
        // and database in one pass, so a % inside one of them is not read as a placeholder.
        return QStringLiteral("Driver={FreeTDS};TDS_Version=7.4;ClientCharset=UTF-8;Server=127.0.0.1;Port=%1;UID=%2;PWD=%3;Database=%4")
            .arg(port)
            .arg(user, password, database);
    }

    explicit TOdbcClient(const QString &connectString, int loginTimeoutSeconds = 5)
    {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env);
        // The ODBC version must be set on the environment before a connection handle is allocated
        // from it.
        SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), SQL_IS_UINTEGER);
        SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc);
        // The login timeout is a connection attribute that has to be set before connecting for it
        // to bound the wait.
        SQLSetConnectAttr(m_dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(loginTimeoutSeconds)), SQL_IS_UINTEGER);
        // The length is given in UTF-16 units, which is what QString::size() counts.
        const SQLRETURN r = SQLDriverConnectW(m_dbc, nullptr, Wide(connectString), SQLSMALLINT(connectString.size()), nullptr, 0, nullptr,
                                              SQL_DRIVER_NOPROMPT);
        if (!SQL_SUCCEEDED(r)) {
            // The records live on the connection handle, so they are read before Release() frees
            // it. A throwing constructor gets no destructor call, hence the explicit Release().
            const Failure failure = Diagnosed(SQL_HANDLE_DBC, m_dbc);
            Release();
            throw failure;
        }
    }
    ~TOdbcClient() { Release(); }
    TOdbcClient(const TOdbcClient &) = delete;
    TOdbcClient &operator=(const TOdbcClient &) = delete;

    SQLHDBC Handle() const { return m_dbc; }

    static Failure Diagnosed(SQLSMALLINT type, SQLHANDLE handle)
    {
        std::vector<Record> records;
        // Records are numbered from 1. Past the last one SQLGetDiagRecW no longer succeeds, which
        // ends the loop.
        for (SQLSMALLINT i = 1;; ++i) {
            SQLWCHAR state[6] = {};
            SQLINTEGER native = 0;
            SQLWCHAR text[1024] = {};
            SQLSMALLINT length = 0;
            if (!SQL_SUCCEEDED(SQLGetDiagRecW(type, handle, i, state, &native, text, SQLSMALLINT(std::size(text)), &length)))
                break;
            // A SQLSTATE is five characters, so the state is read with a fixed length of 5. The
            // text uses the length the call returned.
            records.push_back({FromWide(state, 5), int(native), FromWide(text, length)});
        }
        return Failure(std::move(records));
    }

    // Hands QString's UTF-16 buffer to the wide calls without copying, so the string must outlive
    // the call.
    static SQLWCHAR *Wide(const QString &text) { return reinterpret_cast<SQLWCHAR *>(const_cast<QChar *>(text.constData())); }
    static QString FromWide(const SQLWCHAR *text, qsizetype length)
    {
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(text), length);
    }

private:
    void Release()
    {
        if (m_dbc) {
            SQLDisconnect(m_dbc);
            SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
        }
        if (m_env)
            SQLFreeHandle(SQL_HANDLE_ENV, m_env);
        // Clearing the handles makes a second call free nothing.
        m_dbc = nullptr;
        m_env = nullptr;
    }

    SQLHENV m_env = nullptr;
    SQLHDBC m_dbc = nullptr;
};

// A statement on a TOdbcClient connection. Values are bound once, by address; a test changes the
// buffers between executions as a program that binds once does.
class TOdbcClientStatement {
public:
    // A timeout of 0 means no query timeout.
    explicit TOdbcClientStatement(const TOdbcClient &client, int timeoutSeconds = 0)
    {
        SQLAllocHandle(SQL_HANDLE_STMT, client.Handle(), &m_handle);
        SQLSetStmtAttr(m_handle, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(timeoutSeconds)), SQL_IS_UINTEGER);
    }
    ~TOdbcClientStatement() { SQLFreeHandle(SQL_HANDLE_STMT, m_handle); }
    TOdbcClientStatement(const TOdbcClientStatement &) = delete;
    TOdbcClientStatement &operator=(const TOdbcClientStatement &) = delete;

    void ExecuteDirect(const QString &sql) { Check(SQLExecDirectW(m_handle, TOdbcClient::Wide(sql), SQLINTEGER(sql.size()))); }
    void Prepare(const QString &sql) { Check(SQLPrepareW(m_handle, TOdbcClient::Wide(sql), SQLINTEGER(sql.size()))); }
    void Execute() { Check(SQLExecute(m_handle)); }
    // SQL_CLOSE ends the cursor and drops pending results but keeps the bound parameters, so the
    // statement can be executed again with them.
    void Close() { SQLFreeStmt(m_handle, SQL_CLOSE); }

    // Only the addresses are recorded. Value and indicator must stay valid until the last Execute,
    // which reads them anew each time.
    void BindInt(int number, SQLINTEGER *value, SQLLEN *indicator, SQLSMALLINT direction = SQL_PARAM_INPUT)
    {
        Check(SQLBindParameter(m_handle, SQLUSMALLINT(number), direction, SQL_C_SLONG, SQL_INTEGER, 0, 0, value, 0, indicator));
    }

    // The rows of the current result set, each column as text; NULL as "NULL". Then on to the
    // next result set, if any (false at the end of the results).
    std::vector<QStringList> Rows()
    {
        std::vector<QStringList> rows;
        SQLSMALLINT columns = 0;
        // The column count is taken once per result set, before fetching.
        Check(SQLNumResultCols(m_handle, &columns));
        for (;;) {
            const SQLRETURN r = SQLFetch(m_handle);
            // SQL_NO_DATA from SQLFetch ends the set. Any other return goes through Check.
            if (r == SQL_NO_DATA)
                break;
            Check(r);
            QStringList row;
            for (SQLUSMALLINT c = 1; c <= columns; ++c)
                row << Text(c);
            rows.push_back(row);
        }
        return rows;
    }
    bool NextResult()
    {
        const SQLRETURN r = SQLMoreResults(m_handle);
        if (r == SQL_NO_DATA)
            return false;
        Check(r);
        return true;
    }
    SQLHSTMT Handle() const { return m_handle; }

private:
    // Reads one column in pieces: each further SQLGetData on the same column continues where the
    // previous call stopped.
    QString Text(SQLUSMALLINT column)
    {
        QString text;
        std::vector<SQLWCHAR> piece(4096);
        for (;;) {
            SQLLEN indicator = 0;
            const SQLRETURN r = SQLGetData(m_handle, column, SQL_C_WCHAR, piece.data(), SQLLEN(piece.size() * sizeof(SQLWCHAR)), &indicator);
            if (r == SQL_NO_DATA)
                break;
            Check(r);
            if (indicator == SQL_NULL_DATA)
                return QStringLiteral("NULL");
            // One unit is left for the terminator the driver writes, so a full piece holds 4095
            // characters.
            const qsizetype room = qsizetype(piece.size()) - 1;
            // Truncation shows as SQL_SUCCESS_WITH_INFO with a total that is unknown or longer
            // than the room, and the indicator counts bytes, hence the division by 2. A
            // 10000-character value reports 20000 bytes, so 4095 characters are taken, then 4095
            // more, then the last 1810, which fit and end the loop.
            const bool more = r == SQL_SUCCESS_WITH_INFO && (indicator == SQL_NO_TOTAL || indicator / 2 > room);
            text += TOdbcClient::FromWide(piece.data(), more ? room : qsizetype(indicator / 2));
            if (!more)
                break;
        }
        return text;
    }

    void Check(SQLRETURN r)
    {
        // SQL_NO_DATA passes, so an Execute that affects no rows does not throw.
        // SQL_SUCCESS_WITH_INFO passes too, since SQL_SUCCEEDED accepts it.
        if (!SQL_SUCCEEDED(r) && r != SQL_NO_DATA)
            throw TOdbcClient::Diagnosed(SQL_HANDLE_STMT, m_handle);
    }

    SQLHSTMT m_handle = nullptr;
};
