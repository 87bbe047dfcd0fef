#include "data/sqlserver/WindowsDrivers.h"

#include "base/Exception.h"

namespace {

const char Odbc18[] = "ODBC Driver 18 for SQL Server";
const char Odbc17[] = "ODBC Driver 17 for SQL Server";
const char NativeClient11[] = "SQL Server Native Client 11.0";
const char Legacy[] = "SQL Server";

[[noreturn]] void Fail(const QString &message)
{
    throw EOleException(message, ResultCode::Fail);
}

// The value of the first of several synonymous keys that the string holds; nothing when none.
std::optional<QString> FirstValue(const TConnectionString &cs, std::initializer_list<const char *> keys)
{
    for (const char *key : keys)
        if (cs.Contains(QLatin1String(key)))
            return cs.Value(QLatin1String(key));
    return std::nullopt;
}

bool IsOneOf(const QString &value, std::initializer_list<const char *> words)
{
    for (const char *word : words)
        if (value.compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// An on/off setting of the connection string; absent is off.
bool Switch(const TConnectionString &cs, std::initializer_list<const char *> keys)
{
    const std::optional<QString> value = FirstValue(cs, keys);
    if (!value)
        return false;
    const QString text = value->trimmed();
    if (IsOneOf(text, {"true", "yes", "mandatory", "strict"}))
        return true;
    if (IsOneOf(text, {"false", "no", "optional", ""}))
        return false;
    Fail(QStringLiteral("The value \"%1\" of \"%2\" in the connection string is neither true nor false.")
             .arg(text, QLatin1String(*keys.begin())));
}

// An ODBC value in braces, a closing brace inside doubled: Microsoft's drivers and Windows'
// driver manager read every character back as it was.
QString Braced(const QString &value)
{
    QString inner = value;
    return QLatin1Char('{') + inner.replace(QLatin1Char('}'), QStringLiteral("}}")) + QLatin1Char('}');
}

struct Server {
    QString name; // what the Server key gets
    bool port = false;
};

// HOST, HOST\INSTANCE, HOST,PORT, each with an optional tcp: prefix. The local names "." and
// "(local)" stay as they are: these drivers then reach a server on this PC without TCP, which
// SQL Server Express has switched off. With a port the instance is not needed to find the server
// and is dropped, as SQL Server's own clients do.
Server ServerOf(const QString &dataSource)
{
    QString text = dataSource.trimmed();
    QString prefix;
    if (text.startsWith(QLatin1String("tcp:"), Qt::CaseInsensitive)) {
        prefix = QStringLiteral("tcp:");
        text = text.mid(4).trimmed();
    }
    const qsizetype comma = text.indexOf(u',');
    if (comma < 0)
        return {prefix + (text.isEmpty() ? QStringLiteral("(local)") : text), false};
    const QString portText = text.mid(comma + 1).trimmed();
    bool ok = false;
    const int port = portText.toInt(&ok);
    if (!ok || port < 1 || port > 65535)
        Fail(QStringLiteral("The port \"%1\" of the data source \"%2\" is not a valid port.").arg(portText, dataSource));
    QString host = text.left(comma).trimmed();
    if (const qsizetype backslash = host.indexOf(u'\\'); backslash >= 0)
        host = host.left(backslash).trimmed();
    if (host.isEmpty())
        host = QStringLiteral("(local)");
    return {prefix + host + QLatin1Char(',') + QString::number(port), true};
}

QString LoginKeys(const TConnectionString &cs)
{
    const std::optional<QString> integrated = FirstValue(cs, {"Integrated Security", "Trusted_Connection"});
    if (integrated && IsOneOf(integrated->trimmed(), {"sspi", "true", "yes"}))
        return QStringLiteral("Trusted_Connection=Yes;");
    QString keys;
    if (const std::optional<QString> user = FirstValue(cs, {"User ID", "UID", "User"}))
        keys += QStringLiteral("UID=") + Braced(user->trimmed()) + QLatin1Char(';');
    // The password is taken as written: blanks at its ends may belong to it.
    if (const std::optional<QString> password = FirstValue(cs, {"Password", "PWD"}))
        keys += QStringLiteral("PWD=") + Braced(*password) + QLatin1Char(';');
    return keys;
}

QString EncryptionKeys(const QString &driver, const TConnectionString &cs)
{
    const bool encrypt = Switch(cs, {"Use Encryption for Data", "Encrypt"});
    const bool trust = Switch(cs, {"Trust Server Certificate", "TrustServerCertificate"});
    if (driver == QLatin1String(Legacy)) {
        if (encrypt)
            Fail(QStringLiteral("The connection asks for encryption, which the driver \"%1\" cannot give; install \"%2\".")
                     .arg(QLatin1String(Legacy), QLatin1String(Odbc18)));
        return {};
    }
    // Said in full, also where it is the driver's default: the newest driver would otherwise
    // encrypt and refuse a venue server's own certificate, which the older ones never did.
    return QStringLiteral("Encrypt=%1;TrustServerCertificate=%2;")
        .arg(QLatin1String(encrypt ? "yes" : "no"), QLatin1String(trust ? "yes" : "no"));
}

} // namespace

QStringList MicrosoftSqlServerDrivers()
{
    return {QLatin1String(Odbc18), QLatin1String(Odbc17), QLatin1String(NativeClient11), QLatin1String(Legacy)};
}

std::optional<WindowsDriverConnection> ChooseWindowsDriver(const QStringList &installed, const TConnectionString &cs)
{
    QString driver;
    for (const QString &candidate : MicrosoftSqlServerDrivers()) {
        if (installed.contains(candidate, Qt::CaseInsensitive)) {
            driver = candidate;
            break;
        }
    }
    if (driver.isEmpty())
        return std::nullopt;

    const Server server = ServerOf(FirstValue(cs, {"Data Source", "Server", "Address", "Addr", "Network Address"}).value_or(QString()));
    QString text = QStringLiteral("Driver={%1};Server=%2;").arg(driver, Braced(server.name));
    if (server.port && driver == QLatin1String(Legacy))
        text += QStringLiteral("Network=DBMSSOCN;"); // TCP/IP, which a port means
    if (const std::optional<QString> database = FirstValue(cs, {"Initial Catalog", "Database"}); database && !database->trimmed().isEmpty())
        text += QStringLiteral("Database=") + Braced(database->trimmed()) + QLatin1Char(';');
    text += LoginKeys(cs);
    text += EncryptionKeys(driver, cs);
    return WindowsDriverConnection{driver, text};
}
