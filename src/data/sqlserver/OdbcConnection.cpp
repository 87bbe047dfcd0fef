#include "data/sqlserver/OdbcConnection.h"

#include "data/sqlserver/OdbcDiagnostics.h"

#include <sql.h>
#include <sqlext.h>

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "wide characters are UTF-16 units");

namespace {

[[noreturn]] void ThrowConnectError(const TOdbcHandle &handle, const char *whatFailed)
{
    throw OdbcConnectError(ReadDiagRecords(handle.Type(), handle.Get()), QString::fromUtf8(whatFailed));
}

} // namespace

TOdbcConnection::TOdbcConnection(const QString &connectString, int loginTimeoutSeconds)
{
    if (!SQL_SUCCEEDED(m_environment.Allocate(SQL_NULL_HANDLE)))
        ThrowConnectError(m_environment, "无法分配 ODBC 环境句柄");
    // ODBC 3 states: FreeTDS reports a time-out as HYT00 only to an ODBC 3 environment.
    if (!SQL_SUCCEEDED(SQLSetEnvAttr(m_environment.Get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0)))
        ThrowConnectError(m_environment, "ODBC 驱动管理器不支持 ODBC 3");
    if (!SQL_SUCCEEDED(m_connection.Allocate(m_environment.Get())))
        ThrowConnectError(m_environment, "无法分配 ODBC 连接句柄");
    const SQLRETURN timeout = SQLSetConnectAttr(m_connection.Get(), SQL_ATTR_LOGIN_TIMEOUT,
                                                reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(loginTimeoutSeconds)), 0);
    if (!SQL_SUCCEEDED(timeout))
        ThrowConnectError(m_connection, "ODBC 驱动不接受登录时限");
    Connect(connectString);
}

TOdbcConnection::~TOdbcConnection()
{
    // The connection stays in auto-commit mode (transactions are statements of their own), so the
    // driver disconnects whatever the session holds, and the server rolls back a transaction that
    // is still open.
    if (m_connected)
        SQLDisconnect(m_connection.Get());
}

void TOdbcConnection::Connect(const QString &connectString)
{
    // A copy, terminated: the driver manager takes a pointer to non-const characters.
    std::u16string text = connectString.toStdU16String();
    SQLSMALLINT completedLength = 0;
    const SQLRETURN r = SQLDriverConnectW(m_connection.Get(), nullptr, reinterpret_cast<SQLWCHAR *>(text.data()), SQL_NTS,
                                          nullptr, 0, &completedLength, SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(r))
        ThrowConnectError(m_connection, "无法连接数据源");
    m_connected = true;
}

bool TOdbcConnection::Dead() const
{
    return m_connected && OdbcConnectionDead(m_connection.Get());
}

bool OdbcConnectionDead(void *connectionHandle)
{
    SQLUINTEGER dead = SQL_CD_FALSE;
    if (!connectionHandle || !SQL_SUCCEEDED(SQLGetConnectAttr(connectionHandle, SQL_ATTR_CONNECTION_DEAD, &dead, SQL_IS_UINTEGER, nullptr)))
        return false;
    return dead == SQL_CD_TRUE;
}
