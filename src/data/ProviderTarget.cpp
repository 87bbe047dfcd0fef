#include "data/ProviderTarget.h"

#include "base/Exception.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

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

// ODBC takes a value in braces when it would otherwise end early or lose blanks; a closing
// brace inside is doubled.
QString OdbcValue(const QString &value)
{
    const bool needsBraces = value.contains(u';') || value.contains(u'{') || value.contains(u'}') || value.contains(u'=')
                             || (!value.isEmpty() && (value.front().isSpace() || value.back().isSpace()));
    if (!needsBraces)
        return value;
    QString escaped = value;
    escaped.replace(QLatin1String("}"), QLatin1String("}}"));
    return QLatin1Char('{') + escaped + QLatin1Char('}');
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

bool DriverListHasFreeTds(const QString &driverListFile)
{
    QFile file(driverListFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream stream(&file);
    QString line;
    while (stream.readLineInto(&line)) {
        if (line.trimmed().compare(QLatin1String("[FreeTDS]"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString SqlServerConnectString(const TConnectionString &cs, const FreeTdsDriverLocation &driverLocation)
{
    const ServerAddress address = ParseServerAddress(FirstValue(cs, {"Data Source", "Server", "Address", "Addr", "Network Address"}));

    QStringList parts;
    parts << QStringLiteral("Driver=") + FreeTdsDriverValue(driverLocation);
    parts << QStringLiteral("Server=") + OdbcValue(address.server);
    if (!address.port.isEmpty())
        parts << QStringLiteral("Port=") + address.port;
    const QString database = FirstValue(cs, {"Initial Catalog", "Database"});
    if (!database.isEmpty())
        parts << QStringLiteral("Database=") + OdbcValue(database);
    if (!IsTrue(FirstValue(cs, {"Integrated Security", "Trusted_Connection"}))) {
        // The password is taken as written: blanks at its ends may belong to it.
        bool hasUser = false;
        const QString user = FirstValue(cs, {"User ID", "UID", "User"}, &hasUser);
        if (hasUser)
            parts << QStringLiteral("UID=") + OdbcValue(user);
        for (const char *key : {"Password", "PWD"}) {
            if (cs.Contains(QLatin1String(key))) {
                parts << QStringLiteral("PWD=") + OdbcValue(cs.Value(QLatin1String(key)));
                break;
            }
        }
    }
    parts << QStringLiteral("TDS_Version=7.4") << QStringLiteral("ClientCharset=UTF-8");
    return parts.join(QLatin1Char(';'));
}

} // namespace

FreeTdsDriverLocation FreeTdsDriverLocation::System()
{
    FreeTdsDriverLocation location;
    location.driverLibrary = QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so");
    if (const QString file = qEnvironmentVariable("ODBCINSTINI"); !file.isEmpty() && QFileInfo(file).isAbsolute())
        location.driverListFile = file;
    else if (const QString dir = qEnvironmentVariable("ODBCSYSINI"); !dir.isEmpty())
        location.driverListFile = dir + QStringLiteral("/odbcinst.ini");
    else
        location.driverListFile = QStringLiteral("/etc/odbcinst.ini");
    return location;
}

QString FreeTdsDriverValue(const FreeTdsDriverLocation &location)
{
    if (!DriverListHasFreeTds(location.driverListFile) && QFileInfo(location.driverLibrary).isFile())
        return OdbcValue(location.driverLibrary);
    return QStringLiteral("{FreeTDS}");
}

ProviderTarget ResolveProvider(const TConnectionString &cs)
{
    return ResolveProvider(cs, FreeTdsDriverLocation::System());
}

ProviderTarget ResolveProvider(const TConnectionString &cs, const FreeTdsDriverLocation &driverLocation)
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
        target.odbcConnectString = SqlServerConnectString(cs, driverLocation);
        return target;
    }
    Fail(QStringLiteral("Provider cannot be found. It may not be properly installed. (Provider=%1)").arg(provider));
}
