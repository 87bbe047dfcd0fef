/*
 * Resolves an OLE DB style connection string into a ProviderTarget. The Provider key picks SQLite
 * or SQL Server, ignoring case, and anything else throws EOleException with ResultCode::Fail.
 * Connect Timeout applies to both kinds; a SQLite target also needs Data Source and may carry Busy
 * Timeout.
 */
#include "data/ProviderTarget.h"

#include "base/Exception.h"

namespace {

[[noreturn]] void Fail(const QString &message)
{
    throw EOleException(message, ResultCode::Fail);
}

// The first of several synonymous keys that the string holds.
QString FirstValue(const TConnectionString &cs, std::initializer_list<const char *> keys)
{
    // Keys are tried in the order given, so when both "Connect Timeout" and "Connection Timeout"
    // are present the first wins; with neither present the result is empty.
    for (const char *key : keys) {
        if (cs.Contains(QLatin1String(key)))
            return cs.Value(QLatin1String(key)).trimmed();
    }
    return {};
}

int NonNegativeNumber(const QString &text, const QString &key)
{
    bool ok = false;
    // toInt refuses "15s" and numbers beyond int's range; "-1" parses but is refused by the sign
    // check, while "0" passes.
    const int number = text.toInt(&ok);
    if (!ok || number < 0)
        Fail(QStringLiteral("连接字符串中“%2”的值“%1”不是有效的数字。").arg(text, key));
    return number;
}

} // namespace

ProviderTarget ResolveProvider(const TConnectionString &cs)
{
    const QString provider = cs.Value(QStringLiteral("Provider")).trimmed();
    if (provider.isEmpty())
        Fail(QStringLiteral("连接字符串没有指定数据提供程序(Provider)。"));

    ProviderTarget target{};
    // The timeout is read before branching on the provider so both kinds take it; the SQL Server
    // branch reads nothing further here.
    if (const QString timeout = FirstValue(cs, {"Connect Timeout", "Connection Timeout"}); !timeout.isEmpty())
        target.loginTimeoutSeconds = NonNegativeNumber(timeout, QStringLiteral("Connect Timeout"));

    if (provider.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0) {
        target.kind = ProviderTarget::Kind::Sqlite;
        target.sqliteFile = cs.Value(QStringLiteral("Data Source")).trimmed();
        if (target.sqliteFile.isEmpty())
            Fail(QStringLiteral("连接字符串没有为 SQLite 数据提供程序指定数据库文件(Data Source)。"));
        if (const QString busy = cs.Value(QStringLiteral("Busy Timeout")).trimmed(); !busy.isEmpty())
            target.busyTimeoutMs = NonNegativeNumber(busy, QStringLiteral("Busy Timeout"));
        return target;
    }
    if (provider.compare(QLatin1String("SQLOLEDB"), Qt::CaseInsensitive) == 0
        || provider.compare(QLatin1String("SQLOLEDB.1"), Qt::CaseInsensitive) == 0) {
        target.kind = ProviderTarget::Kind::SqlServer;
        return target;
    }
    Fail(QStringLiteral("找不到数据提供程序“%1”：只支持 SQLOLEDB(SQL Server)和 SQLite。").arg(provider));
}
