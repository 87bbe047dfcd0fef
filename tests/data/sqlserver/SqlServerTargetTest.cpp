// The connection string that reaches the FreeTDS driver for each form of an OLE DB connection
// string for SQL Server: every value braced and untouched, the local names and the port read as
// SQL Server's own clients read them, and what the driver cannot take refused.
#include "base/Exception.h"
#include "data/sqlserver/SqlServerTarget.h"

#include "support/CaseName.h"

#include <gtest/gtest.h>

namespace {

// What every string to the driver starts with: the driver and its fixed settings.
const QString kFixed = QStringLiteral("Driver={FreeTDS};TDS_Version=7.4;ClientCharset=UTF-8;Timeout=30;");

// Parses the OLE DB text and resolves it, with 15 seconds as the default login time-out. The table
// test checks for exactly that value.
SqlServerTarget Resolve(const QString &text, int loginTimeoutSeconds = 15)
{
    return ResolveSqlServerTarget(TConnectionString::Parse(text), loginTimeoutSeconds);
}

// The first string of each initializer fills the NamedCase base and names the case. The second is
// the OLE DB text, and the third is the driver string expected after kFixed.
struct SqlServerCase : NamedCase {
    const char *connectionString;
    const char *afterFixed; // what follows kFixed
};

const SqlServerCase kSqlServerCases[] = {
    {"built-in string",
     "Provider=SQLOLEDB;Password=lkjhgfdsazxcv;Persist Security Info=True;User ID=sa;Initial Catalog=zysys;Data Source=.",
     "Server={127.0.0.1};Database={zysys};UID={sa};PWD={lkjhgfdsazxcv};"},
    {"stored string",
     "Provider=SQLOLEDB.1;Password=lkjhgfdsazxcv;Persist Security Info=True;User ID=sa;Initial Catalog=DaVev;Data Source=.",
     "Server={127.0.0.1};Database={DaVev};UID={sa};PWD={lkjhgfdsazxcv};"},
    {"local names",
     "Provider=sqloledb;Data Source=(LOCAL);User ID=u;Password=p",
     "Server={127.0.0.1};UID={u};PWD={p};"},
    {"localhost",
     "Provider=SQLOLEDB;Data Source=localhost;Database=v",
     "Server={127.0.0.1};Database={v};PWD={};"},
    {"no data source",
     "Provider=SQLOLEDB;Initial Catalog=v",
     "Server={127.0.0.1};Database={v};PWD={};"},
    {"named instance",
     "Provider=SQLOLEDB;Data Source=dbhost\\SQLEXPRESS;Initial Catalog=v",
     "Server={dbhost\\SQLEXPRESS};Database={v};PWD={};"},
    {"local named instance",
     "Provider=SQLOLEDB;Data Source=.\\SQLEXPRESS;Initial Catalog=v",
     "Server={127.0.0.1\\SQLEXPRESS};Database={v};PWD={};"},
    {"host and port",
     "Provider=SQLOLEDB;Data Source=10.0.0.5,1444;Initial Catalog=v",
     "Server={10.0.0.5};Port=1444;Database={v};PWD={};"},
    {"port wins over instance",
     "Provider=SQLOLEDB;Data Source=dbhost\\INST, 1444;Initial Catalog=v",
     "Server={dbhost};Port=1444;Database={v};PWD={};"},
    {"server key with tcp prefix",
     "Provider=SQLOLEDB;Server=tcp:db.example.com,1433;Database=v",
     "Server={db.example.com};Port=1433;Database={v};PWD={};"},
    {"address key",
     "Provider=SQLOLEDB;Address=db.example.com;Database=v",
     "Server={db.example.com};Database={v};PWD={};"},
    {"integrated security leaves the login out",
     "Provider=SQLOLEDB;Integrated Security=SSPI;User ID=sa;Password=p;Data Source=.",
     "Server={127.0.0.1};"},
    {"braced values",
     "Provider=SQLOLEDB;User ID=a{b;Password=\"x;y}z\";Initial Catalog=c=d",
     "Server={127.0.0.1};Database={c=d};UID={a{b};PWD={x;y}z};"},
    {"doubled closing braces stay doubled",
     "Provider=SQLOLEDB;User ID=sa;Password=\"p}}w}\"",
     "Server={127.0.0.1};UID={sa};PWD={p}}w}};"},
    {"blanks of a quoted password kept",
     "Provider=SQLOLEDB;User ID=sa;Password=\" p \"",
     "Server={127.0.0.1};UID={sa};PWD={ p };"},
    {"empty password",
     "Provider=SQLOLEDB;User ID=sa;Password=",
     "Server={127.0.0.1};UID={sa};PWD={};"},
    {"encryption required", "Provider=SQLOLEDB;Data Source=.;Use Encryption for Data=True;Trust Server Certificate=True",
     "Server={127.0.0.1};Encryption=require;PWD={};"},
    {"no encryption at all", "Provider=SQLOLEDB;Data Source=.;Use Encryption for Data=False", "Server={127.0.0.1};Encryption=off;PWD={};"},
    {"encryption under ODBC's name", "Provider=SQLOLEDB;Data Source=.;Encrypt=yes", "Server={127.0.0.1};Encryption=require;PWD={};"},
    {"values naming dsn files",
     "Provider=SQLOLEDB;Data Source=sql.dsnet.lan;User ID=report.dsn;Password=p.DSN;Initial Catalog=db.dsn",
     "Server={sql.dsnet.lan};Database={db.dsn};UID={report.dsn};PWD={p.DSN};"},
};

class SqlServerTable : public testing::TestWithParam<SqlServerCase> {};

// Compares the whole string, not a part of it. It also checks the statement time-out of 30, which
// matches Timeout=30 in kFixed.
TEST_P(SqlServerTable, OdbcString)
{
    const SqlServerTarget target = Resolve(QString::fromUtf8(GetParam().connectionString));
    EXPECT_EQ(target.connectString, kFixed + QString::fromUtf8(GetParam().afterFixed));
    EXPECT_EQ(target.driver, QStringLiteral("FreeTDS"));
    EXPECT_EQ(target.statementTimeoutSeconds, 30);
    EXPECT_EQ(target.loginTimeoutSeconds, 15);
}

// CaseName() turns each case's name into the name of its test instance.
INSTANTIATE_TEST_SUITE_P(ConnectionStrings, SqlServerTable, testing::ValuesIn(kSqlServerCases), CaseName());

TEST(ResolveSqlServerTarget, TakesTheLoginTimeOutItIsGiven)
{
    // A login time-out other than the default reaches the target unchanged.
    EXPECT_EQ(Resolve(QStringLiteral("Provider=SQLOLEDB;Data Source=."), 30).loginTimeoutSeconds, 30);
}

TEST(ResolveSqlServerTarget, ValuesTheDriverCannotTakeAreRefused)
{
    // The refused cases are a port that is no number, a port above 65535, port 0, "};" inside any
    // braced value, a NUL anywhere, and an encryption value that is neither true nor false.
    const QString strings[] = {
        QStringLiteral("Provider=SQLOLEDB;Data Source=host,port"),
        QStringLiteral("Provider=SQLOLEDB;Data Source=host,70000"),
        QStringLiteral("Provider=SQLOLEDB;Data Source=host,0"),
        QStringLiteral("Provider=SQLOLEDB;User ID=sa;Password=\"a};b\""), // FreeTDS would end the value at "};"
        QStringLiteral("Provider=SQLOLEDB;Initial Catalog=\"x};y\""),
        QStringLiteral("Provider=SQLOLEDB;User ID=\"s};a\""),
        QStringLiteral("Provider=SQLOLEDB;Data Source=\"h};st\""),
        // A NUL would end the whole string at the driver, the password and all after it lost.
        QStringLiteral("Provider=SQLOLEDB;User ID=sa;Password=a") + QChar(u'\0') + QStringLiteral("b"),
        QStringLiteral("Provider=SQLOLEDB;Initial Catalog=v") + QChar(u'\0'),
        QStringLiteral("Provider=SQLOLEDB;Use Encryption for Data=maybe"),
    };
    // Each string must raise EOleException with ResultCode::Fail and a message. A string that
    // resolves only adds a failure, so the loop still tries the rest.
    for (const QString &text : strings) {
        try {
            Resolve(text);
            ADD_FAILURE() << "no error for " << text.toStdString();
        } catch (const EOleException &e) {
            EXPECT_EQ(e.ErrorCode(), ResultCode::Fail) << text.toStdString();
            EXPECT_FALSE(e.Message().isEmpty());
        }
    }
}

} // namespace
