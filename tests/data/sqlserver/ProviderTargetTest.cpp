/*
 * Checks how ResolveProvider turns an OLE DB style connection string into a target. A SQL Server
 * string becomes a FreeTDS ODBC connect string with statement and login timeouts. A SQLite string
 * becomes a file with busy and login timeouts. An unusable string becomes an EOleException with
 * Fail. TConnectionString::Parse splits the text first, and ResolveProvider picks the kind from
 * Provider, matched without regard to case. OdbcConnectStringAsSent adds PWD, UID, Server, Port
 * and Database to the fixed driver part kept in odbcConnectString.
 */
#include "base/Exception.h"
#include "data/ProviderTarget.h"

#include "support/CaseName.h"

#include <gtest/gtest.h>



namespace {

struct SqlServerCase : NamedCase {
    // The OLE DB style text as given.
    const char *connectionString;
    // The full ODBC string expected to be sent, login values included.
    const char *odbc;
};

const SqlServerCase kSqlServerCases[] = {
    {"built-in string", "Provider=SQLOLEDB;Password=lkjhgfdsazxcv;Persist Security Info=True;User ID=sa;Initial Catalog=zysys;Data Source=.",
     "Driver={FreeTDS};TDS_Version=7.4;ClientCharset=UTF-8;Timeout=30;PWD="
     "{lkjhgfdsazxcv};UID={sa};Server={127.0.0.1};Database={zysys};"},
    {"stored string", "Provider=SQLOLEDB.1;Password=lkjhgfdsazxcv;Persist Security Info=True;User ID=sa;Initial Catalog=DaVev;Data Source=.",
     "Driver={FreeTDS};TDS_Version=7.4;ClientCharset=UTF-8;Timeout=30;PWD="
     "{lkjhgfdsazxcv};UID={sa};Server={127.0.0.1};Database={DaVev};"},
    {"local names", "Provider=sqloledb;Data Source=(LOCAL);User ID=u;Password=p",
     "Driver={FreeTDS};TDS_Version=7.4;ClientCharset=UTF-8;Timeout=30;PWD="
     "{p};UID={u};Server={127.0.0.1};"},
    {"localhost", "Provider=SQLOLEDB;Data Source=localhost;Database=v",
     "Driver={FreeTDS};TDS_Version=7.4;ClientCharset=UTF-8;Timeout=30;PWD="
     "{};Server={127.0.0.1};Database={v};"},
    {"no data source", "Provider=SQLOLEDB;Initial Catalog=v",
     "Driver={FreeTDS};TDS_Version=7.4;ClientCharset=UTF-8;Timeout=30;PWD="
     "{};Server={127.0.0.1};Database={v};"},
    {"named instance", "Provider=SQLOLEDB;Data Source=dbhost\\SQLEXPRESS;Initial Catalog=v",
     "Driver={FreeTDS};TDS_Version=7.4;ClientCharset=UTF-8;Timeout=30;PWD="
     "{};Server={dbhost\\SQLEXPRESS};Database={v};"},
    {"local named instance", "Provider=SQLOLEDB;Data Source=.\\SQLEXPRESS;Initial Catalog=v",
     "Driver={FreeTDS};TDS_Version=7.4;ClientCharset=UTF-8;Timeout=30;PWD="
     "{};Server={127.0.0.1\\SQLEXPRESS};Database={v};"},
    {"host and port", "Provider=SQLOLEDB;Data Source=10.0.0.5,1444;Initial Catalog=v",
     "Driver={FreeTDS};TDS_Version=7.4;ClientCharset=UTF-8;Timeout=30;PWD="
     "{};Server={10.0.0.5};Port=1444;Database={v};"},
    {"port wins over instance", "Provider=SQLOLEDB;Data Source=dbhost\\INST, 1444;Initial Catalog=v",
     "Driver={FreeTDS};TDS_Version=7.4;ClientCharset=UTF-8;Timeout=30;PWD="
     "{};Server={dbhost};Port=1444;Database={v};"},
    {"server key with tcp prefix", "Provider=SQLOLEDB;Server=tcp:db.example.com,1433;Database=v",
     "Driver={FreeTDS};TDS_Version=7.4;ClientCharset=UTF-8;Timeout=30;PWD="
     "{};Server={db.example.com};Port=1433;Database={v};"},
    {"address key", "Provider=SQLOLEDB;Address=db.example.com;Database=v",
     "Driver={FreeTDS};TDS_Version=7.4;ClientCharset=UTF-8;Timeout=30;PWD="
     "{};Server={db.example.com};Database={v};"},
    {"integrated security leaves the login out", "Provider=SQLOLEDB;Integrated Security=SSPI;User ID=sa;Password=p;Data Source=.",
     "Driver={FreeTDS};TDS_Version=7.4;ClientCharset=UTF-8;Timeout=30;PWD="
     "{};Server={127.0.0.1};"},
    {"braced values", "Provider=SQLOLEDB;User ID=a{b;Password=\"x;y}z\";Initial Catalog=c=d",
     "Driver={FreeTDS};TDS_Version=7.4;ClientCharset=UTF-8;Timeout=30;PWD="
     "{x;y}z};UID={a{b};Server={127.0.0.1};Database={c=d};"},
    {"doubled closing braces stay doubled", "Provider=SQLOLEDB;User ID=sa;Password=\"p}}w}\"",
     "Driver={FreeTDS};TDS_Version=7.4;ClientCharset=UTF-8;Timeout=30;PWD="
     "{p}}w}};UID={sa};Server={127.0.0.1};"},
    {"blanks of a quoted password kept", "Provider=SQLOLEDB;User ID=sa;Password=\" p \"",
     "Driver={FreeTDS};TDS_Version=7.4;ClientCharset=UTF-8;Timeout=30;PWD="
     "{ p };UID={sa};Server={127.0.0.1};"},
    {"empty password", "Provider=SQLOLEDB;User ID=sa;Password=",
     "Driver={FreeTDS};TDS_Version=7.4;ClientCharset=UTF-8;Timeout=30;PWD="
     "{};UID={sa};Server={127.0.0.1};"},
    {"values naming dsn files", "Provider=SQLOLEDB;Data Source=sql.dsnet.lan;User ID=report.dsn;Password=p.DSN;Initial Catalog=db.dsn",
     "Driver={FreeTDS};TDS_Version=7.4;ClientCharset=UTF-8;Timeout=30;PWD="
     "{p.DSN};UID={report.dsn};Server={sql.dsnet.lan};Database={db.dsn};"},
};

class SqlServerTable : public testing::TestWithParam<SqlServerCase> {};

TEST_P(SqlServerTable, OdbcString)
{
    const ProviderTarget target = ResolveProvider(TConnectionString::Parse(QString::fromUtf8(GetParam().connectionString)));
    EXPECT_EQ(target.kind, ProviderTarget::Kind::SqlServer);
    EXPECT_EQ(OdbcConnectStringAsSent(target), QString::fromUtf8(GetParam().odbc));
    // Qt's driver reads a file DSN into a first part that holds ".dsn"; none of the values is there.
    EXPECT_EQ(target.odbcConnectString, QStringLiteral("Driver={FreeTDS};TDS_Version=7.4;ClientCharset=UTF-8;Timeout=30"));
    EXPECT_EQ(target.odbcDriver, QStringLiteral("FreeTDS"));
    // The 30-second statement timeout matches the Timeout=30 of the fixed part. The login timeout
    // is 15 when the string gives no Connect Timeout.
    EXPECT_EQ(target.statementTimeoutSeconds, 30);
    EXPECT_EQ(target.loginTimeoutSeconds, 15);
}

INSTANTIATE_TEST_SUITE_P(ConnectionStrings, SqlServerTable, testing::ValuesIn(kSqlServerCases), CaseName());

TEST(ResolveProvider, SqliteFileAndTimeouts)
{
    // With no timeouts given, a SQLite target waits 5000 ms on a busy file and 15 seconds to log
    // in, and gets no ODBC string.
    ProviderTarget target = ResolveProvider(TConnectionString::Parse(QStringLiteral("Provider=SQLite;Data Source=/var/venue/zysys.db")));
    EXPECT_EQ(target.kind, ProviderTarget::Kind::Sqlite);
    EXPECT_EQ(target.sqliteFile, QStringLiteral("/var/venue/zysys.db"));
    EXPECT_EQ(target.busyTimeoutMs, 5000);
    EXPECT_EQ(target.loginTimeoutSeconds, 15);
    EXPECT_TRUE(target.odbcConnectString.isEmpty());

    // Keys are matched without regard to case, and a quoted file name keeps its semicolon and
    // blank.
    target = ResolveProvider(TConnectionString::Parse(QStringLiteral("provider=sqlite;data source=\"venue; copy.db\";Busy Timeout=250;Connect Timeout=3")));
    EXPECT_EQ(target.kind, ProviderTarget::Kind::Sqlite);
    EXPECT_EQ(target.sqliteFile, QStringLiteral("venue; copy.db"));
    EXPECT_EQ(target.busyTimeoutMs, 250);
    EXPECT_EQ(target.loginTimeoutSeconds, 3);

    // Connect Timeout sets the login timeout for SQL Server strings as well.
    target = ResolveProvider(TConnectionString::Parse(QStringLiteral("Provider=SQLOLEDB;Data Source=.;Connect Timeout=30")));
    EXPECT_EQ(target.loginTimeoutSeconds, 30);
}

TEST(ResolveProvider, UnusableStringsFail)
{
    // Every string must fail with Fail and a non-empty message. They cover a missing or unknown
    // provider, a blank file, timeouts that are not numbers or are negative, and a port that is
    // not a number or exceeds 65535.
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
        "Provider=SQLOLEDB;User ID=sa;Password=\"a};b\"", // FreeTDS would end the value at "};"
        "Provider=SQLOLEDB;Initial Catalog=\"x};y\"",
    };
    for (const char *text : strings) {
        try {
            ResolveProvider(TConnectionString::Parse(QString::fromUtf8(text)));
            ADD_FAILURE() << "no error for " << text;
        } catch (const EOleException &e) {
            EXPECT_EQ(e.ErrorCode(), ResultCode::Fail) << text;
            EXPECT_FALSE(e.Message().isEmpty());
        }
    }
}

} // namespace
