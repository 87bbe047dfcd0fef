#include "base/Exception.h"
#include "data/ProviderTarget.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

// Readable QString values in failure messages.
static void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// A driver list and a driver library in a temporary folder, so the lookup does not depend on
// what the machine has installed.
class DriverFolder {
public:
    DriverFolder(bool listHasFreeTds, bool libraryExists)
    {
        WriteFile(ListPath(), listHasFreeTds ? "[ODBC]\nTrace=No\n\n  [freetds]  \nDriver=libtdsodbc.so\n" : "[PostgreSQL]\nDriver=psqlodbcw.so\n");
        if (libraryExists)
            WriteFile(LibraryPath(), "");
    }

    FreeTdsDriverLocation Location() const { return {ListPath(), LibraryPath()}; }
    QString LibraryPath() const { return m_dir.filePath(QStringLiteral("libtdsodbc.so")); }

private:
    QString ListPath() const { return m_dir.filePath(QStringLiteral("odbcinst.ini")); }

    static void WriteFile(const QString &path, const char *content)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QTemporaryDir m_dir;
};

struct SqlServerCase {
    const char *name;
    const char *connectionString;
    const char *odbc;
};

const SqlServerCase kSqlServerCases[] = {
    {"built-in string", "Provider=SQLOLEDB;Password=lkjhgfdsazxcv;Persist Security Info=True;User ID=sa;Initial Catalog=zysys;Data Source=.",
     "Driver={FreeTDS};Server=127.0.0.1;Database=zysys;UID=sa;PWD=lkjhgfdsazxcv;TDS_Version=7.4;ClientCharset=UTF-8"},
    {"stored string", "Provider=SQLOLEDB.1;Password=lkjhgfdsazxcv;Persist Security Info=True;User ID=sa;Initial Catalog=DaVev;Data Source=.",
     "Driver={FreeTDS};Server=127.0.0.1;Database=DaVev;UID=sa;PWD=lkjhgfdsazxcv;TDS_Version=7.4;ClientCharset=UTF-8"},
    {"local names", "Provider=sqloledb;Data Source=(LOCAL);User ID=u;Password=p",
     "Driver={FreeTDS};Server=127.0.0.1;UID=u;PWD=p;TDS_Version=7.4;ClientCharset=UTF-8"},
    {"localhost", "Provider=SQLOLEDB;Data Source=localhost;Database=v",
     "Driver={FreeTDS};Server=127.0.0.1;Database=v;TDS_Version=7.4;ClientCharset=UTF-8"},
    {"no data source", "Provider=SQLOLEDB;Initial Catalog=v", "Driver={FreeTDS};Server=127.0.0.1;Database=v;TDS_Version=7.4;ClientCharset=UTF-8"},
    {"named instance", "Provider=SQLOLEDB;Data Source=dbhost\\SQLEXPRESS;Initial Catalog=v",
     "Driver={FreeTDS};Server=dbhost\\SQLEXPRESS;Database=v;TDS_Version=7.4;ClientCharset=UTF-8"},
    {"local named instance", "Provider=SQLOLEDB;Data Source=.\\SQLEXPRESS;Initial Catalog=v",
     "Driver={FreeTDS};Server=127.0.0.1\\SQLEXPRESS;Database=v;TDS_Version=7.4;ClientCharset=UTF-8"},
    {"host and port", "Provider=SQLOLEDB;Data Source=10.0.0.5,1444;Initial Catalog=v",
     "Driver={FreeTDS};Server=10.0.0.5;Port=1444;Database=v;TDS_Version=7.4;ClientCharset=UTF-8"},
    {"port wins over instance", "Provider=SQLOLEDB;Data Source=dbhost\\INST, 1444;Initial Catalog=v",
     "Driver={FreeTDS};Server=dbhost;Port=1444;Database=v;TDS_Version=7.4;ClientCharset=UTF-8"},
    {"server key with tcp prefix", "Provider=SQLOLEDB;Server=tcp:db.example.com,1433;Database=v",
     "Driver={FreeTDS};Server=db.example.com;Port=1433;Database=v;TDS_Version=7.4;ClientCharset=UTF-8"},
    {"address key", "Provider=SQLOLEDB;Address=db.example.com;Database=v",
     "Driver={FreeTDS};Server=db.example.com;Database=v;TDS_Version=7.4;ClientCharset=UTF-8"},
    {"integrated security leaves the login out", "Provider=SQLOLEDB;Integrated Security=SSPI;User ID=sa;Password=p;Data Source=.",
     "Driver={FreeTDS};Server=127.0.0.1;TDS_Version=7.4;ClientCharset=UTF-8"},
    {"braced values", "Provider=SQLOLEDB;User ID=a{b;Password=\"x;y}z\";Initial Catalog=c=d",
     "Driver={FreeTDS};Server=127.0.0.1;Database={c=d};UID={a{b};PWD={x;y}}z};TDS_Version=7.4;ClientCharset=UTF-8"},
    {"blanks of a quoted password kept", "Provider=SQLOLEDB;User ID=sa;Password=\" p \"",
     "Driver={FreeTDS};Server=127.0.0.1;UID=sa;PWD={ p };TDS_Version=7.4;ClientCharset=UTF-8"},
    {"empty password", "Provider=SQLOLEDB;User ID=sa;Password=",
     "Driver={FreeTDS};Server=127.0.0.1;UID=sa;PWD=;TDS_Version=7.4;ClientCharset=UTF-8"},
};

class SqlServerTable : public testing::TestWithParam<SqlServerCase> {};

TEST_P(SqlServerTable, OdbcString)
{
    const DriverFolder drivers(true, true);
    const ProviderTarget target = ResolveProvider(TConnectionString::Parse(QString::fromUtf8(GetParam().connectionString)), drivers.Location());
    EXPECT_EQ(target.kind, ProviderTarget::Kind::SqlServer);
    EXPECT_EQ(target.odbcConnectString, QString::fromUtf8(GetParam().odbc));
    EXPECT_EQ(target.loginTimeoutSeconds, 15);
}

INSTANTIATE_TEST_SUITE_P(ConnectionStrings, SqlServerTable, testing::ValuesIn(kSqlServerCases), [](const auto &info) {
    std::string name;
    for (const char c : std::string(info.param.name))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
});

TEST(ResolveProvider, DriverLookup)
{
    const auto odbcOf = [](const DriverFolder &drivers) {
        return ResolveProvider(TConnectionString::Parse(QStringLiteral("Provider=SQLOLEDB;Data Source=.")), drivers.Location()).odbcConnectString;
    };
    const DriverFolder registered(true, true);
    EXPECT_TRUE(odbcOf(registered).startsWith(QStringLiteral("Driver={FreeTDS};")));

    const DriverFolder libraryOnly(false, true);
    EXPECT_TRUE(odbcOf(libraryOnly).startsWith(QStringLiteral("Driver=") + libraryOnly.LibraryPath() + QStringLiteral(";")))
        << odbcOf(libraryOnly).toStdString();

    const DriverFolder neither(false, false);
    EXPECT_TRUE(odbcOf(neither).startsWith(QStringLiteral("Driver={FreeTDS};")));

    const FreeTdsDriverLocation missingList{QStringLiteral("/nonexistent/odbcinst.ini"), libraryOnly.LibraryPath()};
    EXPECT_EQ(FreeTdsDriverValue(missingList), libraryOnly.LibraryPath());
}

TEST(ResolveProvider, SqliteFileAndTimeouts)
{
    ProviderTarget target = ResolveProvider(TConnectionString::Parse(QStringLiteral("Provider=SQLite;Data Source=/var/venue/zysys.db")));
    EXPECT_EQ(target.kind, ProviderTarget::Kind::Sqlite);
    EXPECT_EQ(target.sqliteFile, QStringLiteral("/var/venue/zysys.db"));
    EXPECT_EQ(target.busyTimeoutMs, 5000);
    EXPECT_EQ(target.loginTimeoutSeconds, 15);
    EXPECT_TRUE(target.odbcConnectString.isEmpty());

    target = ResolveProvider(TConnectionString::Parse(QStringLiteral("provider=sqlite;data source=\"venue; copy.db\";Busy Timeout=250;Connect Timeout=3")));
    EXPECT_EQ(target.kind, ProviderTarget::Kind::Sqlite);
    EXPECT_EQ(target.sqliteFile, QStringLiteral("venue; copy.db"));
    EXPECT_EQ(target.busyTimeoutMs, 250);
    EXPECT_EQ(target.loginTimeoutSeconds, 3);

    const DriverFolder drivers(true, false);
    target = ResolveProvider(TConnectionString::Parse(QStringLiteral("Provider=SQLOLEDB;Data Source=.;Connect Timeout=30")), drivers.Location());
    EXPECT_EQ(target.loginTimeoutSeconds, 30);
}

TEST(ResolveProvider, UnusableStringsFail)
{
    const char *strings[] = {
        "Data Source=.;User ID=sa",             // no provider
        "Provider=;Data Source=.",              // empty provider
        "Provider=MSDASQL;Data Source=.",       // unknown provider
        "Provider=SQLite",                      // no file
        "Provider=SQLite;Data Source=  ",       // empty file
        "Provider=SQLite;Data Source=a.db;Busy Timeout=soon",
        "Provider=SQLite;Data Source=a.db;Connect Timeout=-1",
        "Provider=SQLOLEDB;Data Source=host,port",
        "Provider=SQLOLEDB;Data Source=host,70000",
    };
    const DriverFolder drivers(true, false);
    for (const char *text : strings) {
        try {
            ResolveProvider(TConnectionString::Parse(QString::fromUtf8(text)), drivers.Location());
            ADD_FAILURE() << "no error for " << text;
        } catch (const EOleException &e) {
            EXPECT_EQ(e.ErrorCode(), ResultCode::Fail) << text;
            EXPECT_FALSE(e.Message().isEmpty());
        }
    }
}

} // namespace
