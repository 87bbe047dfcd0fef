#include "data/sqlserver/SqlServerTarget.h"

#include "base/Exception.h"
#include "data/sqlserver/NativeDrivers.h"

#include <initializer_list>

namespace {

[[noreturn]] void Fail(const QString &message)
{
    throw EOleException(message, ResultCode::Fail);
}

// The first of several synonymous keys that the string holds.
QString FirstValue(const TConnectionString &cs, std::initializer_list<const char *> keys, bool *found = nullptr)
{
    for (const char *key : keys) {
        if (cs.Contains(QLatin1String(key))) {
            if (found)
                *found = true;
            return cs.Value(QLatin1String(key)).trimmed();
        }
    }
    if (found)
        *found = false;
    return {};
}

bool IsTrue(const QString &value)
{
    static const char *const trueWords[] = {"sspi", "true", "yes"};
    for (const char *word : trueWords)
        if (value.compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// FreeTDS reads a value that starts with "{" up to the first "}" followed by ";", as it is: a
// doubled "}" stays doubled, and a braced value at the very end of the string keeps its closing
// brace (odbc_parse_connect_string in its odbc/connectparams.c). So every value goes in braces,
// untouched, always followed by ";"; a value holding "};" cannot be given at all, nor one holding
// a NUL, which would end the whole string there.
QString FreeTdsValue(const QString &value, const char *key)
{
    if (value.contains(QLatin1String("};")))
        Fail(QStringLiteral("连接字符串中“%1”的值含有“};”，FreeTDS 驱动无法接受这样的值。").arg(QLatin1String(key)));
    if (value.contains(QChar(u'\0')))
        Fail(QStringLiteral("连接字符串中“%1”的值含有空字符(NUL)，ODBC 驱动无法接受这样的值。").arg(QLatin1String(key)));
    return QLatin1Char('{') + value + QStringLiteral("};");
}

bool IsLocalHost(const QString &host)
{
    return host.isEmpty() || host == QLatin1String(".") || host.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0
           || host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0;
}

struct ServerAddress {
    QString server; // host, or host\instance
    QString port;   // empty: the instance's or the default port
};

QString ValidPort(const QString &text, const QString &dataSource)
{
    bool ok = false;
    const int port = text.toInt(&ok);
    if (!ok || port < 1 || port > 65535)
        Fail(QStringLiteral("数据源“%2”中的端口“%1”不是有效的端口号。").arg(text, dataSource));
    return QString::number(port);
}

// "HOST", "HOST\INSTANCE", "HOST,PORT", optionally with the tcp: prefix. With a port the instance
// name is not needed to find the server and is dropped, as SQL Server's own clients do.
ServerAddress ParseServerAddress(QString dataSource)
{
    if (dataSource.startsWith(QLatin1String("tcp:"), Qt::CaseInsensitive))
        dataSource = dataSource.mid(4).trimmed();

    ServerAddress address;
    QString hostAndInstance = dataSource;
    if (const qsizetype comma = dataSource.indexOf(u','); comma >= 0) {
        hostAndInstance = dataSource.left(comma).trimmed();
        address.port = ValidPort(dataSource.mid(comma + 1).trimmed(), dataSource);
    }

    QString host = hostAndInstance;
    QString instance;
    if (const qsizetype backslash = hostAndInstance.indexOf(u'\\'); backslash >= 0) {
        host = hostAndInstance.left(backslash).trimmed();
        instance = hostAndInstance.mid(backslash + 1).trimmed();
    }
    if (IsLocalHost(host))
        host = QStringLiteral("127.0.0.1");
    address.server = (instance.isEmpty() || !address.port.isEmpty()) ? host : host + QLatin1Char('\\') + instance;
    return address;
}

// UID and PWD, or nothing under integrated security. The password is taken as written: blanks at
// its ends may belong to it.
QString LoginPart(const TConnectionString &cs)
{
    if (IsTrue(FirstValue(cs, {"Integrated Security", "Trusted_Connection"})))
        return {};
    QString login;
    bool hasUser = false;
    const QString user = FirstValue(cs, {"User ID", "UID", "User"}, &hasUser);
    if (hasUser)
        login += QStringLiteral("UID=") + FreeTdsValue(user, "User ID");
    QString password;
    for (const char *key : {"Password", "PWD"}) {
        if (cs.Contains(QLatin1String(key))) {
            password = cs.Value(QLatin1String(key));
            break;
        }
    }
    return login + QStringLiteral("PWD=") + FreeTdsValue(password, "Password");
}

// Use Encryption for Data (OLE DB's key; Encrypt in ODBC's and .NET's strings) as FreeTDS's
// Encryption: true requires TLS for the whole connection, and a server that cannot is refused;
// false asks for none at all, so that a server that offers only TLS 1.0 (which FreeTDS refuses) can
// be reached, unencrypted, where it does not force encryption. Without the key FreeTDS encrypts
// what the server offers to (the login, at least, where the server has a certificate).
QString EncryptionPart(const TConnectionString &cs)
{
    bool found = false;
    const QString value = FirstValue(cs, {"Use Encryption for Data", "Encrypt"}, &found);
    if (!found)
        return {};
    static const char *const yes[] = {"true", "yes", "1", "mandatory"};
    static const char *const no[] = {"false", "no", "0", "optional"};
    for (const char *word : yes) {
        if (value.compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
            return QStringLiteral("Encryption=require;");
    }
    for (const char *word : no) {
        if (value.compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
            return QStringLiteral("Encryption=off;");
    }
    Fail(QStringLiteral("连接字符串中“Use Encryption for Data”的值“%1”无法识别：应为 True 或 False。").arg(value));
}

} // namespace

SqlServerTarget ResolveSqlServerTarget(const TConnectionString &cs, int loginTimeoutSeconds)
{
    SqlServerTarget target;
    target.loginTimeoutSeconds = loginTimeoutSeconds;
    // Windows' own newest driver where one is installed; FreeTDS everywhere else (Linux, Wine).
    if (const std::optional<WindowsDriverConnection> native = NativeSqlServerDriver(cs)) {
        target.driver = native->driver;
        target.connectString = native->connectionString;
        return target;
    }
    target.driver = QLatin1String(FreeTdsDriverName);
    const ServerAddress address = ParseServerAddress(FirstValue(cs, {"Data Source", "Server", "Address", "Addr", "Network Address"}));
    // Timeout: FreeTDS gives every statement of the connection this time-out.
    QString text = QStringLiteral("Driver={%1};TDS_Version=7.4;ClientCharset=UTF-8;Timeout=%2;")
                       .arg(target.driver)
                       .arg(target.statementTimeoutSeconds);
    text += QStringLiteral("Server=") + FreeTdsValue(address.server, "Data Source");
    if (!address.port.isEmpty())
        text += QStringLiteral("Port=") + address.port + QLatin1Char(';');
    if (const QString database = FirstValue(cs, {"Initial Catalog", "Database"}); !database.isEmpty())
        text += QStringLiteral("Database=") + FreeTdsValue(database, "Initial Catalog");
    // Trust Server Certificate has no counterpart here: FreeTDS 1.3 takes no certificate setting
    // from the connection string, and checks a server's certificate only against the CA file
    // that freetds.conf names (see the README).
    target.connectString = text + EncryptionPart(cs) + LoginPart(cs);
    return target;
}
