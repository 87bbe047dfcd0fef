// The backend's own connection through unixODBC: what a connect that cannot be made reports, and
// that a connection that goes lets go of the server.
#include "base/Exception.h"
#include "data/ConnectionString.h"
#include "data/sqlserver/OdbcConnection.h"
#include "data/sqlserver/OdbcProvider.h"
#include "data/sqlserver/OdbcStatement.h"
#include "data/sqlserver/SqlServerTarget.h"
#include "support/CaseName.h"
#include "support/TdsEndpoint.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

namespace {

// A loopback port on which nothing listens any more.
int ClosedPort()
{
    const TTdsEndpoint gone;
    return gone.Port();
}

QString FreeTdsString(int port)
{
    return ResolveSqlServerTarget(
               TConnectionString::Parse(QStringLiteral("Provider=SQLOLEDB;Data Source=127.0.0.1,%1;User ID=sa;Password=x").arg(port)), 5)
        .connectString;
}

struct RefusedCase : NamedCase {
    QString (*connectString)();
    int nativeError;
    const char *sqlState;
    QStringList messages; // every one of them in the error's text
};

class RefusedConnect : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedConnect, IsTheGenericFailureWithEveryRecord)
{
    const RefusedCase &c = GetParam();
    try {
        TOdbcConnection connection(c.connectString(), 5);
        ADD_FAILURE() << "connected";
    } catch (const EOleException &error) {
        EXPECT_EQ(error.ErrorCode(), ResultCode::Fail) << std::hex << error.ErrorCode();
        EXPECT_EQ(error.NativeError(), c.nativeError) << error.what();
        EXPECT_EQ(error.SqlState(), QString::fromLatin1(c.sqlState)) << error.what();
        for (const QString &message : c.messages)
            EXPECT_TRUE(error.Message().contains(message)) << error.what();
    }
}

// unixODBC reports a driver it cannot load with a state of the warning class; FreeTDS gives the
// cause first (its message number 20009) and its own summary after it.
INSTANTIATE_TEST_SUITE_P(
    Drivers, RefusedConnect,
    testing::Values(RefusedCase{{"driver manager: no such driver"}, [] { return QStringLiteral("Driver={No Such Driver};"); }, 0, "01000",
                                {QStringLiteral("No Such Driver")}},
                    RefusedCase{{"FreeTDS: nothing listening"}, [] { return FreeTdsString(ClosedPort()); }, 20009, "08S01",
                                {QStringLiteral("Adaptive Server is unavailable or does not exist"),
                                 QStringLiteral("Unable to connect to data source")}}),
    CaseName());

TEST(OdbcConnection, OneThatGoesLetsGoOfTheServer)
{
    // The endpoint serves one client at a time: a connection that stayed would keep the next
    // waiting until its login time-out.
    TTdsEndpoint endpoint;
    endpoint.Answer(QStringLiteral("SELECT 7"), Tds::Rows({Tds::BigInt(QStringLiteral("n"))}, {{Tds::BigIntBytes(7)}}));
    QElapsedTimer timer;
    timer.start();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        TOdbcConnection connection(FreeTdsString(endpoint.Port()), 3);
        TOdbcStatement statement(connection.Handle(), 5);
        statement.ExecuteDirect(QStringLiteral("SELECT 7"));
        EXPECT_EQ(statement.ReadAll().rows.at(0).at(0).toLongLong(), 7);
    }
    EXPECT_LT(timer.elapsed(), 3000);
}

TEST(OdbcProvider, AnUnregisteredDriverNamesThePackage)
{
    SqlServerTarget target = ResolveSqlServerTarget(TConnectionString::Parse(QStringLiteral("Provider=SQLOLEDB;Data Source=.")), 5);
    target.driver = QStringLiteral("No Such Driver");
    try {
        TOdbcProvider provider(target);
        ADD_FAILURE() << "opened";
    } catch (const EDriverMissing &error) {
        EXPECT_EQ(error.ErrorCode(), ResultCode::Fail);
        EXPECT_EQ(error.Driver(), QStringLiteral("No Such Driver"));
        EXPECT_TRUE(error.Message().contains(QStringLiteral("No Such Driver"))) << error.what();
        EXPECT_TRUE(error.Message().contains(QStringLiteral("tdsodbc"))) << error.what();
    }
}

} // namespace
