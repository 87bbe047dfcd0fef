/*
 * Lists the names of the ODBC drivers that the driver manager knows, in its order, through a
 * handle class that frees the environment on every way out, throws included.
 */
#include "data/sqlserver/OdbcDriverList.h"

#include "base/Exception.h"

#ifdef _WIN32
#include <windows.h>
#endif
#include <sql.h>
#include <sqlext.h>

#include <vector>

namespace {

// The environment handle, freed on every way out.
class Environment {
public:
    // ODBC 3 is asked for on the new environment before the driver list is read from it.
    Environment()
    {
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_handle)))
            throw EOleException(QStringLiteral("The ODBC driver manager cannot be used."), ResultCode::Fail);
        SQLSetEnvAttr(m_handle, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    }
    ~Environment() { SQLFreeHandle(SQL_HANDLE_ENV, m_handle); }
    Environment(const Environment &) = delete;
    Environment &operator=(const Environment &) = delete;
    SQLHENV Get() const { return m_handle; }

private:
    SQLHENV m_handle = SQL_NULL_HENV;
};

} // namespace

QStringList InstalledOdbcDrivers()
{
    // The environment is freed when this function returns, after the loop has ended.
    Environment environment;
    QStringList drivers;
    std::vector<SQLWCHAR> name(512);
    std::vector<SQLWCHAR> attributes(4096);
    // The first call fetches the first driver and every later call fetches the next one, until the
    // call no longer succeeds.
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    for (;;) {
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT attributesLength = 0;
        const SQLRETURN result = SQLDriversW(environment.Get(), direction, name.data(), SQLSMALLINT(name.size()), &nameLength,
                                             attributes.data(), SQLSMALLINT(attributes.size()), &attributesLength);
        if (!SQL_SUCCEEDED(result))
            break; // SQL_NO_DATA after the last one
        // The reported length is the full name's, so a name longer than the buffer is cut to the
        // characters that fit, leaving out the terminator: a name of 600 units yields 511.
        const qsizetype length = qMin<qsizetype>(nameLength, qsizetype(name.size()) - 1);
        drivers << QString::fromUtf16(reinterpret_cast<const char16_t *>(name.data()), length);
        direction = SQL_FETCH_NEXT;
    }
    return drivers;
}
