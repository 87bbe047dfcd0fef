/*
 * Tells whether the driver manager lists a driver under a given name, on a short-lived ODBC 3
 * environment, and turns an unlisted SQL Server driver into an EDriverMissing that names the
 * packages to install.
 */
#include "data/sqlserver/OdbcDrivers.h"

#include "base/Exception.h"
#include "data/sqlserver/OdbcHandle.h"

#include <sql.h>
#include <sqlext.h>

#include <iterator>

bool OdbcDriverRegistered(const QString &name)
{
    TOdbcHandle environment(OdbcHandleType::Environment);
    // With no environment nothing can be listed, so the driver counts as unregistered and nothing
    // is thrown.
    if (!SQL_SUCCEEDED(environment.Allocate(SQL_NULL_HANDLE)))
        return false;
    SQLSetEnvAttr(environment.Get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), SQL_IS_UINTEGER);
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    for (;;) {
        // The buffers are zeroed on every pass, so the description is always terminated when it is
        // read as a string.
        SQLWCHAR description[512] = {};
        SQLWCHAR attributes[2048] = {};
        SQLSMALLINT descriptionLength = 0;
        SQLSMALLINT attributesLength = 0;
        const SQLRETURN r = SQLDriversW(environment.Get(), direction, description, SQLSMALLINT(std::size(description)),
                                        &descriptionLength, attributes, SQLSMALLINT(std::size(attributes)), &attributesLength);
        // SQL_NO_DATA after the last driver, or any failure, ends the search: the name was not
        // found.
        if (!SQL_SUCCEEDED(r))
            return false;
        direction = SQL_FETCH_NEXT;
        // Case is ignored, so "freetds" matches a driver listed as "FreeTDS".
        if (QString::fromUtf16(reinterpret_cast<const char16_t *>(description)).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
}

// On success nothing happens; otherwise the exception carries the driver's name along with its
// message.
void RequireSqlServerDriver(const QString &name)
{
    if (OdbcDriverRegistered(name))
        return;
    // The package registers the driver when it is installed; a machine without it, or one where the
    // registration was removed, needs both steps.
    throw EDriverMissing(QStringLiteral("unixODBC 中没有登记 ODBC 驱动“%1”，无法连接 SQL Server。"
                                        "请安装软件包 tdsodbc 和 odbcinst，并登记该驱动(重新安装 salesdocs 或运行 scripts/setup 即可)")
                             .arg(name),
                         name);
}
