// The connection string comes from the operator's dialog and the command line. Whatever it holds,
// reading it either succeeds or throws the data layer's error, and a string that was read once
// reads back to the same pairs after it is written again. Resolving the provider of a string that
// was read gives a target or the provider error, never anything else; so does the SQL Server
// backend's reading of it, whose string for the driver holds every value braced.
#include "data/ConnectionString.h"
#include "base/Exception.h"
#include "data/ProviderTarget.h"
#include "data/sqlserver/SqlServerTarget.h"

#include <QMap>

#include <cstdint>
#include <cstdlib>
#include <cstdio>

namespace {

// The pairs of a string for the FreeTDS driver, read as the driver reads them: a value that starts
// with "{" runs to the first "};", any other to the next ";".
QMap<QString, QString> ReadAsFreeTds(const QString &text)
{
    QMap<QString, QString> pairs;
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype equals = text.indexOf(QLatin1Char('='), at);
        if (equals < 0)
            std::abort();
        const QString key = text.mid(at, equals - at).toUpper();
        qsizetype end;
        if (text.mid(equals + 1, 1) == QLatin1String("{")) {
            end = text.indexOf(QLatin1String("};"), equals + 1);
            if (end < 0)
                std::abort();
            pairs[key] = text.mid(equals + 2, end - equals - 2);
            at = end + 2;
        } else {
            end = text.indexOf(QLatin1Char(';'), equals + 1);
            if (end < 0)
                std::abort();
            pairs[key] = text.mid(equals + 1, end - equals - 1);
            at = end + 1;
        }
    }
    return pairs;
}

// What the driver reads for the login and the database is what the connection string holds.
void CheckSqlServerString(const TConnectionString &cs, const QString &connectString)
{
    const QMap<QString, QString> pairs = ReadAsFreeTds(connectString);
    const auto expect = [&](const char *driverKey, const char *key) {
        if (cs.Contains(QLatin1String(key)) && pairs.contains(QLatin1String(driverKey))
            && pairs.value(QLatin1String(driverKey)) != cs.Value(QLatin1String(key)).trimmed())
            std::abort();
    };
    expect("UID", "User ID");
    expect("DATABASE", "Initial Catalog");
    if (cs.Contains(QStringLiteral("Password")) && pairs.contains(QStringLiteral("PWD"))
        && pairs.value(QStringLiteral("PWD")) != cs.Value(QStringLiteral("Password")))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    TConnectionString parsed;
    try {
        parsed = TConnectionString::Parse(text);
    } catch (const EDatabaseError &) {
        return 0;
    }
    const QString composed = parsed.Compose();
    TConnectionString again;
    try {
        again = TConnectionString::Parse(composed);
    } catch (const Exception &error) {
        std::fprintf(stderr, "written string does not read back: %s\n", error.what());
        std::abort();
    }
    if (again.Pairs() != parsed.Pairs()) {
        std::fprintf(stderr, "pairs changed on the way back: %s\n", composed.toUtf8().constData());
        std::abort();
    }
    for (const auto &pair : parsed.Pairs()) {
        if (parsed.Value(pair.first) != pair.second)
            std::abort();
    }
    try {
        const ProviderTarget target = ResolveProvider(parsed);
        if (target.busyTimeoutMs < 0 || target.loginTimeoutSeconds < 0)
            std::abort();
        if (target.kind == ProviderTarget::Kind::SqlServer) {
            const SqlServerTarget sqlServer = ResolveSqlServerTarget(parsed, target.loginTimeoutSeconds);
            // A NUL would end the whole string at the driver.
            if (sqlServer.connectString.contains(QChar(u'\0')))
                std::abort();
            CheckSqlServerString(parsed, sqlServer.connectString);
        }
    } catch (const EOleException &error) {
        if (error.ErrorCode() != ResultCode::Fail)
            std::abort();
    }
    return 0;
}
