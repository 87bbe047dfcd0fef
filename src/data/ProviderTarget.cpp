#include "data/ProviderTarget.h"

#include "base/Exception.h"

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

int NonNegativeNumber(const QString &text, const QString &key)
{
    bool ok = false;
    const int number = text.toInt(&ok);
    if (!ok || number < 0)
        Fail(QStringLiteral("The value \"%1\" of \"%2\" in the connection string is not a valid number.").arg(text, key));
    return number;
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
// untouched, always followed by ";"; a value holding "};" cannot be given at all.
QString FreeTdsValue(const QString &value, const char *key)
{
    if (value.contains(QLatin1String("};")))
        Fail(QStringLiteral("The value of \"%1\" in the connection string holds \"};\", which the FreeTDS driver cannot take.")
                 .arg(QLatin1String(key)));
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
        address.port = dataSource.mid(comma + 1).trimmed();
        bool ok = false;
        const int port = address.port.toInt(&ok);
        if (!ok || port < 1 || port > 65535)
            Fail(QStringLiteral("The port \"%1\" of the data source \"%2\" is not a valid port.").arg(address.port, dataSource));
        address.port = QString::number(port);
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

void SetSqlServerStrings(const TConnectionString &cs, ProviderTarget &target)
{
    const ServerAddress address = ParseServerAddress(FirstValue(cs, {"Data Source", "Server", "Address", "Addr", "Network Address"}));

    QString password;
    QString login;
    if (!IsTrue(FirstValue(cs, {"Integrated Security", "Trusted_Connection"}))) {
        bool hasUser = false;
        const QString user = FirstValue(cs, {"User ID", "UID", "User"}, &hasUser);
        if (hasUser)
            login += QStringLiteral("UID=") + FreeTdsValue(user, "User ID");
        // The password is taken as written: blanks at its ends may belong to it.
        for (const char *key : {"Password", "PWD"}) {
            if (cs.Contains(QLatin1String(key))) {
                password = cs.Value(QLatin1String(key));
                break;
            }
        }
    }
    login += QStringLiteral("Server=") + FreeTdsValue(address.server, "Data Source");
    if (!address.port.isEmpty())
        login += QStringLiteral("Port=") + address.port + QLatin1Char(';');
    const QString database = FirstValue(cs, {"Initial Catalog", "Database"});
    if (!database.isEmpty())
        login += QStringLiteral("Database=") + FreeTdsValue(database, "Initial Catalog");

    target.odbcDriver = QLatin1String(FreeTdsDriverName);
    // Timeout: FreeTDS gives every statement of the connection this time-out.
    target.odbcConnectString = QStringLiteral("Driver={%1};TDS_Version=7.4;ClientCharset=UTF-8;Timeout=%2")
                                   .arg(target.odbcDriver)
                                   .arg(target.statementTimeoutSeconds);
    target.odbcLogin = FreeTdsValue(password, "Password") + login;
}

} // namespace

QString OdbcConnectStringAsSent(const ProviderTarget &target)
{
    // QODBCDriver::open of Qt 6.4: a string naming DRIVER= goes as it is, followed by ";PWD=" and
    // the password when that is not empty.
    return target.odbcLogin.isEmpty() ? target.odbcConnectString : target.odbcConnectString + QStringLiteral(";PWD=") + target.odbcLogin;
}

ProviderTarget ResolveProvider(const TConnectionString &cs)
{
    const QString provider = cs.Value(QStringLiteral("Provider")).trimmed();
    if (provider.isEmpty())
        Fail(QStringLiteral("The connection string names no provider."));

    ProviderTarget target{};
    if (const QString timeout = FirstValue(cs, {"Connect Timeout", "Connection Timeout"}); !timeout.isEmpty())
        target.loginTimeoutSeconds = NonNegativeNumber(timeout, QStringLiteral("Connect Timeout"));

    if (provider.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0) {
        target.kind = ProviderTarget::Kind::Sqlite;
        target.sqliteFile = cs.Value(QStringLiteral("Data Source")).trimmed();
        if (target.sqliteFile.isEmpty())
            Fail(QStringLiteral("The connection string names no Data Source file for the SQLite provider."));
        if (const QString busy = cs.Value(QStringLiteral("Busy Timeout")).trimmed(); !busy.isEmpty())
            target.busyTimeoutMs = NonNegativeNumber(busy, QStringLiteral("Busy Timeout"));
        return target;
    }
    if (provider.compare(QLatin1String("SQLOLEDB"), Qt::CaseInsensitive) == 0
        || provider.compare(QLatin1String("SQLOLEDB.1"), Qt::CaseInsensitive) == 0) {
        target.kind = ProviderTarget::Kind::SqlServer;
        SetSqlServerStrings(cs, target);
        return target;
    }
    Fail(QStringLiteral("Provider cannot be found. It may not be properly installed. (Provider=%1)").arg(provider));
}
