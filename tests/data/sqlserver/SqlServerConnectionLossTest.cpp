// A SQL Server reached over a network that fails, through unixODBC and FreeTDS against the test
// endpoint: a dropped connection fails the run that meets it, as a lost connection, and the next
// use opens a new one; a statement gets its time-out in all, however its answer trickles in; a
// server that stops answering is a lost connection, not a time-out; a refused login says why.
#include "base/Exception.h"
#include "data/ADOConnection.h"
#include "data/ADOQuery.h"
#include "data/ConnectionString.h"
#include "data/sqlserver/OdbcProvider.h"
#include "data/sqlserver/SqlServerTarget.h"
#include "generate/BusinessDate.h"
#include "generate/GenerationFixture.h"
#include "generate/GenerationRun.h"
#include "support/CaseName.h"
#include "support/RunMessages.h"
#include "support/TdsVenue.h"
#include "support/WorkedOutVenue.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

namespace {

SqlServerTarget TargetOf(const QString &connectionString, int statementTimeoutSeconds)
{
    const TConnectionString cs = TConnectionString::Parse(connectionString);
    SqlServerTarget target = ResolveSqlServerTarget(cs, cs.Value(QStringLiteral("Connect Timeout")).toInt());
    target.statementTimeoutSeconds = statementTimeoutSeconds;
    return target;
}

QString EndpointString(const TTdsEndpoint &endpoint, const QString &password = QStringLiteral("secret"),
                       const QString &database = QStringLiteral("venue"), int connectTimeout = 5)
{
    return QStringLiteral("Provider=SQLOLEDB.1;Data Source=127.0.0.1,%1;User ID=sa;Password=%2;Initial Catalog=%3;Connect Timeout=%4")
        .arg(endpoint.Port())
        .arg(password, database)
        .arg(connectTimeout);
}

Tds::Reply Seven()
{
    return Tds::Rows({Tds::BigInt(QStringLiteral("n"))}, {{Tds::BigIntBytes(7)}});
}

const TDateTime kDay = PickDay(InitialBusinessDate(), 2024, 1, 15);

TEST(SqlServerConnectionLoss, ADroppedConnectionFailsOneRunAndTheNextOpensANewOne)
{
    TTdsVenueServer server;
    WorkedOutVenue::FillVenue(server.venue);
    // The window's connection, opened once.
    TADOConnection connection(server.ConnectionString());
    connection.Open();
    server.endpoint.DropClients(); // the server restarts, or the network drops

    RecordingRunHost failing(kDay);
    try {
        RunGeneration(connection, failing);
        ADD_FAILURE() << "the run went through";
    } catch (const EOleException &error) {
        EXPECT_EQ(error.ErrorCode(), ResultCode::Fail) << error.what();
        EXPECT_EQ(error.SqlState(), QStringLiteral("08S01")) << error.what();
    }
    EXPECT_FALSE(connection.Connected());

    RecordingRunHost next(kDay);
    EXPECT_EQ(RunGeneration(connection, next), RunOutcome::Written) << next.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(server.venue.Rows(QString::fromUtf8(WorkedOutVenue::kDetailColumns)), WorkedOutVenue::kWorkedOutDetails);
    EXPECT_EQ(server.endpoint.Clients().size(), 2u);
}

TEST(SqlServerConnectionLoss, AStatementIsCancelledWhenItHasRunItsTimeHoweverItsAnswerTrickles)
{
    TTdsEndpoint endpoint;
    std::vector<Tds::Row> rows;
    for (int i = 0; i < 100; ++i)
        rows.push_back({Tds::Utf16(QStringLiteral("第%1行").arg(i).repeated(4))});
    // Some 3.5 KB, 64 bytes every 100 ms: more than five seconds in all, each wait far below the
    // one-second time-out.
    endpoint.Answer(QStringLiteral("SELECT trickle"), Tds::Rows({Tds::NVarchar(QStringLiteral("t"), 40)}, rows),
                    TTdsEndpoint::Delivery{0, 64, 100});
    endpoint.Answer(QStringLiteral("SELECT 7"), Seven());
    TOdbcProvider provider(TargetOf(EndpointString(endpoint), 1));
    QElapsedTimer timer;
    timer.start();
    try {
        provider.Execute(QStringLiteral("SELECT trickle"));
        ADD_FAILURE() << "the statement ran to its end";
    } catch (const EOleException &error) {
        EXPECT_EQ(error.ErrorCode(), ResultCode::Timeout) << error.what();
    }
    EXPECT_GE(timer.elapsed(), 900);
    EXPECT_LT(timer.elapsed(), 3000);
    EXPECT_FALSE(provider.Lost());
    EXPECT_EQ(provider.Execute(QStringLiteral("SELECT 7")).rows.at(0).at(0).toLongLong(), 7);
}

TEST(SqlServerConnectionLoss, AServerThatStopsAnsweringIsALostConnection)
{
    TTdsEndpoint endpoint;
    endpoint.Mute(QStringLiteral("SELECT dead"));
    TOdbcProvider provider(TargetOf(EndpointString(endpoint), 1));
    QElapsedTimer timer;
    timer.start();
    try {
        provider.Execute(QStringLiteral("SELECT dead"));
        ADD_FAILURE() << "the statement was answered";
    } catch (const EOleException &error) {
        EXPECT_EQ(error.ErrorCode(), ResultCode::Fail) << error.what();
        EXPECT_EQ(error.SqlState(), QStringLiteral("08S01")) << error.what();
    }
    // The time-out, then as long again for the cancel's answer.
    EXPECT_LT(timer.elapsed(), 4000);
    EXPECT_TRUE(provider.Lost());
}

struct LoginCase : NamedCase {
    const char *password;
    const char *database;
    int connectTimeout;
    int number;
    const char *text;
    int mostMs;
};

const LoginCase loginCases[] = {
    {"wrong password", "wrong", "venue", 5, 18456, "Login failed for user 'sa'.", 3000},
    {"missing database", "secret", "nosuch", 5, 4060, "Cannot open database \"nosuch\"", 3000},
    // The login's answer comes after three seconds; Connect Timeout gives it one.
    {"login time-out", "secret", "venue", 1, 0, "", 2500},
};

class SqlServerLogin : public testing::TestWithParam<LoginCase> {};

TEST_P(SqlServerLogin, IsRefusedWithTheServersNumberAndWordsOrInItsTime)
{
    const LoginCase &c = GetParam();
    TTdsEndpoint endpoint;
    endpoint.RequirePassword(QStringLiteral("secret"));
    endpoint.SetDatabases({QStringLiteral("venue")});
    if (c.number == 0)
        endpoint.SetDelivery({3000, 0, 0});
    TADOConnection connection(EndpointString(endpoint, QString::fromUtf8(c.password), QString::fromUtf8(c.database), c.connectTimeout));
    QElapsedTimer timer;
    timer.start();
    try {
        connection.Open();
        ADD_FAILURE() << "the login was accepted";
    } catch (const EOleException &error) {
        EXPECT_EQ(error.ErrorCode(), ResultCode::Fail) << error.what();
        if (c.number != 0) {
            EXPECT_EQ(error.NativeError(), c.number) << error.what();
            EXPECT_TRUE(error.Message().contains(QString::fromUtf8(c.text))) << error.what();
        }
    }
    EXPECT_LT(timer.elapsed(), c.mostMs);
}

INSTANTIATE_TEST_SUITE_P(Logins, SqlServerLogin, testing::ValuesIn(loginCases), CaseName());

} // namespace
