/*
 * These tests check how ChooseWindowsDriver picks a driver from the list of installed ODBC drivers
 * and writes that driver's connection string. The order of preference is driver 18, then 17, then
 * Native Client 11.0, then the old "SQL Server", with names compared regardless of case. The Data
 * Source is kept as written, and every newer driver gets explicit Encrypt and
 * TrustServerCertificate keys. When none of the four is installed, no choice is returned, which
 * leaves the FreeTDS path. Values the chosen driver cannot take are refused with EOleException.
 * The last test reads the list from the real driver manager.
 */
#include "base/Exception.h"
#include "data/sqlserver/OdbcDriverList.h"
#include "data/sqlserver/WindowsDrivers.h"

#include "support/CaseName.h"

#include <gtest/gtest.h>

namespace {

// Lists the four names from oldest to newest. Every case that passes this list expects driver 18.
const QStringList AllFour = {"SQL Server", "SQL Server Native Client 11.0", "ODBC Driver 17 for SQL Server",
                             "ODBC Driver 18 for SQL Server"};

struct DriverCase : NamedCase {
    QStringList installed;
    const char *connectionString;
    const char *expected; // the driver's connection string; nullptr: no Microsoft driver is installed
};

// Unlike the FreeTDS strings, "." stays "." and a missing Data Source becomes "(local)". Here "}"
// inside a value is doubled, so "p};w" is accepted as {p}};w}. The old driver gets no Encrypt
// keys. When that old driver is given a port, the instance is dropped, a comma joins host and
// port, and Network=DBMSSOCN is added. Integrated security becomes Trusted_Connection=Yes in place
// of UID and PWD.
const DriverCase kDriverCases[] = {
    {"the newest of all four", AllFour,
     "Provider=SQLOLEDB;Password=lkjhgfdsazxcv;Persist Security Info=True;User ID=sa;Initial Catalog=zysys;Data Source=.",
     "Driver={ODBC Driver 18 for SQL Server};Server={.};Database={zysys};UID={sa};PWD={lkjhgfdsazxcv};"
     "Encrypt=no;TrustServerCertificate=no;"},
    {"17 when 18 is missing", {"SQL Server", "ODBC Driver 17 for SQL Server", "SQLite3 ODBC Driver"},
     "Provider=SQLOLEDB;Data Source=(local)\\SQLEXPRESS;Initial Catalog=v;User ID=u;Password=p",
     "Driver={ODBC Driver 17 for SQL Server};Server={(local)\\SQLEXPRESS};Database={v};UID={u};PWD={p};"
     "Encrypt=no;TrustServerCertificate=no;"},
    {"native client before the old one", {"SQL Server Native Client 11.0", "SQL Server"},
     "Provider=SQLOLEDB;Data Source=dbhost,1444;Initial Catalog=v;User ID=u;Password=p",
     "Driver={SQL Server Native Client 11.0};Server={dbhost,1444};Database={v};UID={u};PWD={p};"
     "Encrypt=no;TrustServerCertificate=no;"},
    {"the old driver of every Windows, TCP with a port", {"SQL Server"},
     "Provider=SQLOLEDB.1;Data Source=10.0.0.5\\INST, 1444;Initial Catalog=v;User ID=u;Password=p",
     "Driver={SQL Server};Server={10.0.0.5,1444};Network=DBMSSOCN;Database={v};UID={u};PWD={p};"},
    {"names compared without regard to case", {"odbc driver 17 for sql server"},
     "Provider=SQLOLEDB;Data Source=db;User ID=u;Password=p",
     "Driver={ODBC Driver 17 for SQL Server};Server={db};UID={u};PWD={p};Encrypt=no;TrustServerCertificate=no;"},
    {"tcp prefix kept", AllFour, "Provider=SQLOLEDB;Server=tcp:db.example.com,1433;Database=v",
     "Driver={ODBC Driver 18 for SQL Server};Server={tcp:db.example.com,1433};Database={v};"
     "Encrypt=no;TrustServerCertificate=no;"},
    {"no data source is this PC", AllFour, "Provider=SQLOLEDB;Initial Catalog=v",
     "Driver={ODBC Driver 18 for SQL Server};Server={(local)};Database={v};Encrypt=no;TrustServerCertificate=no;"},
    {"integrated security leaves the login out", AllFour,
     "Provider=SQLOLEDB;Integrated Security=SSPI;User ID=sa;Password=p;Data Source=.",
     "Driver={ODBC Driver 18 for SQL Server};Server={.};Trusted_Connection=Yes;Encrypt=no;TrustServerCertificate=no;"},
    {"encryption and trust asked for", AllFour,
     "Provider=SQLOLEDB;Data Source=db;User ID=u;Password=p;Use Encryption for Data=True;Trust Server Certificate=True",
     "Driver={ODBC Driver 18 for SQL Server};Server={db};UID={u};PWD={p};Encrypt=yes;TrustServerCertificate=yes;"},
    {"encryption without trust", {"SQL Server Native Client 11.0"},
     "Provider=SQLOLEDB;Data Source=db;Encrypt=yes",
     "Driver={SQL Server Native Client 11.0};Server={db};Encrypt=yes;TrustServerCertificate=no;"},
    {"every character of a value arrives", AllFour,
     "Provider=SQLOLEDB;User ID=a{b;Password=\"x;y}z \";Initial Catalog=c=d",
     "Driver={ODBC Driver 18 for SQL Server};Server={(local)};Database={c=d};UID={a{b};PWD={x;y}}z };"
     "Encrypt=no;TrustServerCertificate=no;"},
    {"a password holding }; as well", {"SQL Server"}, "Provider=SQLOLEDB;User ID=sa;Password=\"p};w\"",
     "Driver={SQL Server};Server={(local)};UID={sa};PWD={p}};w};"},
    {"none of Microsoft's drivers: FreeTDS's path", {"FreeTDS", "SQLite3"}, "Provider=SQLOLEDB;Data Source=db", nullptr},
    {"nothing installed", {}, "Provider=SQLOLEDB;Data Source=db", nullptr},
};

class WindowsDriverChoice : public testing::TestWithParam<DriverCase> {};

TEST_P(WindowsDriverChoice, NewestDriverWithItsOwnKeys)
{
    const DriverCase &c = GetParam();
    const auto chosen = ChooseWindowsDriver(c.installed, TConnectionString::Parse(QString::fromUtf8(c.connectionString)));
    // A null expected string means the case expects no driver to be chosen.
    if (!c.expected) {
        EXPECT_FALSE(chosen.has_value());
        return;
    }
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->connectionString, QString::fromUtf8(c.expected));
    // The string must open with the driver that the result names, so the driver field and the
    // string cannot disagree.
    EXPECT_TRUE(chosen->connectionString.startsWith(QStringLiteral("Driver={%1};").arg(chosen->driver)));
}

INSTANTIATE_TEST_SUITE_P(Drivers, WindowsDriverChoice, testing::ValuesIn(kDriverCases), CaseName());

struct RefusedCase : NamedCase {
    QStringList installed;
    const char *connectionString;
    const char *messagePart;
};

// The first three cases fail for every driver. The last one fails only because the old driver is
// the sole driver installed.
const RefusedCase kRefusedCases[] = {
    {"port that is no number", AllFour, "Provider=SQLOLEDB;Data Source=db,x1", "is not a valid port"},
    {"port out of range", AllFour, "Provider=SQLOLEDB;Data Source=db,70000", "is not a valid port"},
    {"encryption neither on nor off", AllFour, "Provider=SQLOLEDB;Data Source=db;Use Encryption for Data=perhaps",
     "neither true nor false"},
    // Connecting without the encryption asked for would be a failure reported as success.
    {"encryption of the old driver", {"SQL Server"}, "Provider=SQLOLEDB;Data Source=db;Use Encryption for Data=True",
     "cannot give"},
};

class WindowsDriverRefusal : public testing::TestWithParam<RefusedCase> {};

TEST_P(WindowsDriverRefusal, FailsWithTheGenericCode)
{
    const RefusedCase &c = GetParam();
    // FAIL() returns from the test at once, so a call that does not throw ends the case there.
    try {
        ChooseWindowsDriver(c.installed, TConnectionString::Parse(QString::fromUtf8(c.connectionString)));
        FAIL() << "no error";
    } catch (const EOleException &error) {
        EXPECT_EQ(error.ErrorCode(), ResultCode::Fail);
        EXPECT_TRUE(error.Message().contains(QLatin1String(c.messagePart))) << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, WindowsDriverRefusal, testing::ValuesIn(kRefusedCases), CaseName());

// The list the choice is made from, as the driver manager keeps it: setup registers FreeTDS with
// unixODBC, and Wine's driver manager hands the host's list on to a Windows program.
TEST(InstalledOdbcDrivers, ListsTheFreeTdsDriverThatSetupRegisters)
{
    // The list is read twice: once for the check and once to show the names if it fails.
    EXPECT_TRUE(InstalledOdbcDrivers().contains(QStringLiteral("FreeTDS"))) << InstalledOdbcDrivers().join(u',').toStdString();
}

} // namespace
