// The test endpoint itself, seen through unixODBC and FreeTDS as any client sees a server: what
// the SQL Server tests rely on it for (several clients, refused logins, dropped connections, slow
// and silent replies, prepared statements and output parameters, long results) must reach the
// driver as a server's would.
#include "support/OdbcClient.h"
#include "support/TdsEndpoint.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Uses the steady clock, so a change to the wall clock cannot stretch or shrink the measured time.
qint64 MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Runs the text directly on a new statement with the given time-out in seconds. It returns every
// row as strings, and the statement ends when the call returns.
std::vector<QStringList> Query(const TOdbcClient &client, const QString &sql, int timeoutSeconds = 30)
{
    TOdbcClientStatement statement(client, timeoutSeconds);
    statement.ExecuteDirect(sql);
    return statement.Rows();
}

// The reply is one int column named n holding one row with the given value.
Tds::Reply OneNumber(int value)
{
    return Tds::Rows({Tds::Int(QStringLiteral("n"))}, {{Tds::IntBytes(value)}});
}

// The endpoint closes a connection a moment after the client has seen its last reply.
bool AllClosed(const TTdsEndpoint &endpoint)
{
    // Polls every 10 ms, at most 100 times, so it gives up after about a second with clients still
    // open.
    for (int i = 0; i < 100 && endpoint.OpenClients() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return endpoint.OpenClients() == 0;
}

// The rows of a reply with the single value 1.
const std::vector<QStringList> kOne{{QStringLiteral("1")}};

TEST(TdsEndpoint, ServesSeveralClientsAtOnceAndCountsWhatEachSent)
{
    TTdsEndpoint endpoint;
    // The 1500 in the first Delivery field keeps the slow reply pending. If the endpoint served
    // one client at a time, the quick query would then miss its 1000 ms bound.
    endpoint.Answer(QStringLiteral("SELECT slow"), OneNumber(1), TTdsEndpoint::Delivery{1500, 0, 0});
    endpoint.Answer(QStringLiteral("SELECT quick"), OneNumber(2));
    TOdbcClient slow(TOdbcClient::ConnectString(endpoint.Port()));
    TOdbcClient quick(TOdbcClient::ConnectString(endpoint.Port()));
    // A trailing SQL comment of 20000 characters makes the slow request large. Sent as UTF-16,
    // that is over 40000 bytes, which the byte count checks below. The answer is still matched, as
    // "SELECT 1 -- first" is matched further down.
    const QString padding = QStringLiteral(" -- ") + QString(20000, QLatin1Char('x'));
    std::vector<QStringList> slowRows;
    // The slow query runs on its own thread and writes slowRows by reference. The join comes
    // before slowRows is read.
    std::thread waiting([&] { slowRows = Query(slow, QStringLiteral("SELECT slow") + padding); });
    // Gives the slow request time to reach the endpoint before the quick one starts, so the two
    // really overlap.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    const auto start = Clock::now();
    EXPECT_EQ(Query(quick, QStringLiteral("SELECT quick")), (std::vector<QStringList>{{QStringLiteral("2")}}));
    EXPECT_LT(MillisecondsSince(start), 1000) << "the second client waited for the first";
    waiting.join();
    EXPECT_EQ(slowRows, kOne);

    // The test does not rely on the order of the clients' records, so the slow one is picked out
    // by the text it logged.
    const auto clients = endpoint.Clients();
    ASSERT_EQ(clients.size(), 2u);
    for (const auto &client : clients) {
        SCOPED_TRACE(client.client);
        EXPECT_EQ(client.requests, 1);
        ASSERT_EQ(client.log.size(), 1u);
        // Both TOdbcClient objects are still in scope, so neither connection has been closed yet.
        EXPECT_TRUE(client.open);
        EXPECT_GT(client.bytesReceived, 0);
    }
    const auto &slowClient = clients[0].log[0].text.startsWith(QLatin1String("SELECT slow")) ? clients[0] : clients[1];
    const auto &quickClient = &slowClient == &clients[0] ? clients[1] : clients[0];
    // Each client's bytes are its own: the padding went as UTF-16, once.
    EXPECT_GT(slowClient.bytesSent, 40000);
    // The quick client's count holds none of the slow client's padding, which shows the byte
    // counts are kept per connection.
    EXPECT_LT(quickClient.bytesSent, 2000);
}

// Holds the login to try, and the error number and message text the driver must report for it.
struct RefusedLogin {
    const char *what;
    const char *database;
    const char *password;
    int number;
    const char *text;
};

// Error 18456 is the answer to a wrong password, and 4060 to a database the endpoint does not
// hold.
const RefusedLogin refusedLogins[] = {
    {"wrong password", "venue", "wrong", 18456, "Login failed for user 'sa'."},
    {"missing database", "nosuch", "secret", 4060, "Cannot open database \"nosuch\" requested by the login. The login failed."},
};

TEST(TdsEndpoint, RefusesLoginsAsAServerDoes)
{
    TTdsEndpoint endpoint;
    // Only the password "secret" and the database "venue" let a login through.
    endpoint.RequirePassword(QStringLiteral("secret"));
    endpoint.SetDatabases({QStringLiteral("venue")});
    for (const RefusedLogin &c : refusedLogins) {
        SCOPED_TRACE(c.what);
        try {
            // A refused login makes the constructor throw. If it returns, the login was accepted
            // and the case fails.
            TOdbcClient client(TOdbcClient::ConnectString(endpoint.Port(), QStringLiteral("sa"), QString::fromUtf8(c.password),
                                                          QString::fromUtf8(c.database)));
            ADD_FAILURE() << "the login was accepted";
        } catch (const TOdbcClient::Failure &failure) {
            EXPECT_TRUE(failure.Holds(c.number, QString::fromUtf8(c.text))) << failure.what();
        }
    }
    // Every refused connection must have been closed by the endpoint, not left open.
    EXPECT_TRUE(AllClosed(endpoint));
    // A login with ConnectString's defaults gets through, and the endpoint records venue as its
    // database.
    TOdbcClient accepted(TOdbcClient::ConnectString(endpoint.Port()));
    EXPECT_EQ(endpoint.LastLogin()->database, QStringLiteral("venue"));
}

struct DropCase {
    const char *what;
    // Stored as std::function so that each case can run a different lambda on the same endpoint
    // type.
    std::function<void(TTdsEndpoint &)> arrange; // before the second statement
};

const DropCase dropCases[] = {
    {"dropped on request", [](TTdsEndpoint &e) { e.DropClients(); }},
    {"dropped after a count of requests", [](TTdsEndpoint &e) { e.DropAfter(1); }},
    {"dropped instead of an answer", [](TTdsEndpoint &e) { e.Drop(QStringLiteral("SELECT 1")); }},
};

TEST(TdsEndpoint, DroppedConnectionsAreLostConnectionsToTheClient)
{
    // Each case gets a fresh endpoint, so a drop from one case cannot reach the next.
    for (const DropCase &c : dropCases) {
        SCOPED_TRACE(c.what);
        TTdsEndpoint endpoint;
        endpoint.Answer(QStringLiteral("SELECT 1"), OneNumber(1));
        TOdbcClient client(TOdbcClient::ConnectString(endpoint.Port()));
        // The first statement succeeds, which shows the connection worked before the drop was
        // arranged.
        EXPECT_EQ(Query(client, QStringLiteral("SELECT 1 -- first")), kOne);
        c.arrange(endpoint);
        // FreeTDS reports the loss itself in words that vary with the moment it is met ("Unexpected
        // EOF from the server", 20017, under state 01000; "Unknown error", HY000), but marks the
        // connection dead, and reports every later use as a communication link failure.
        EXPECT_THROW(Query(client, QStringLiteral("SELECT 1")), TOdbcClient::Failure);
        // Starts at SQL_CD_FALSE, so the check fails if the driver never sets the attribute. The
        // call's return code is not checked.
        SQLUINTEGER dead = SQL_CD_FALSE;
        SQLGetConnectAttr(client.Handle(), SQL_ATTR_CONNECTION_DEAD, &dead, SQL_IS_UINTEGER, nullptr);
        EXPECT_EQ(dead, SQLUINTEGER(SQL_CD_TRUE));
        // The third use must fail with state 08S01, the communication link failure.
        try {
            Query(client, QStringLiteral("SELECT 1"));
            ADD_FAILURE() << "the statement was answered";
        } catch (const TOdbcClient::Failure &failure) {
            EXPECT_EQ(failure.state, QStringLiteral("08S01")) << failure.what();
        }
        EXPECT_TRUE(AllClosed(endpoint));
    }
}

TEST(TdsEndpoint, TrickledReplyArrivesWholeThoughItTakesLongerThanEachWaitMay)
{
    TTdsEndpoint endpoint;
    std::vector<Tds::Row> rows;
    std::vector<QStringList> expected;
    for (int i = 0; i < 100; ++i) {
        // Each row holds non-Latin text repeated four times, so every character takes more than
        // one byte on the wire.
        const QString text = QStringLiteral("第%1行").arg(i).repeated(4);
        rows.push_back({Tds::Utf16(text)});
        expected.push_back({text});
    }
    // About 3.5 KB in pieces of 128 bytes, 60 ms apart: some 1.6 s in all, each wait far below
    // the one-second time-out.
    endpoint.Answer(QStringLiteral("SELECT trickle"), Tds::Rows({Tds::NVarchar(QStringLiteral("t"), 40)}, rows),
                    TTdsEndpoint::Delivery{0, 128, 60});
    TOdbcClient client(TOdbcClient::ConnectString(endpoint.Port()));
    const auto start = Clock::now();
    // The one-second time-out is shorter than the 1.2 s the whole reply takes. The reply still
    // arrives, so the time-out governs each wait and not the whole reply.
    EXPECT_EQ(Query(client, QStringLiteral("SELECT trickle"), 1), expected);
    EXPECT_GT(MillisecondsSince(start), 1200);
}

TEST(TdsEndpoint, IgnoredRequestIsCancelledAndTheConnectionGoesOnButAMutePeerIsLost)
{
    TTdsEndpoint endpoint;
    endpoint.Ignore(QStringLiteral("SELECT ignored"));
    endpoint.Mute(QStringLiteral("SELECT muted"));
    endpoint.Answer(QStringLiteral("SELECT 1"), OneNumber(1));
    TOdbcClient client(TOdbcClient::ConnectString(endpoint.Port()));
    const auto start = Clock::now();
    // An ignored request gets no answer, so the one-second time-out ends it with HYT00. The driver
    // then cancels it, and the endpoint answers that cancel.
    try {
        Query(client, QStringLiteral("SELECT ignored"), 1);
        ADD_FAILURE() << "the statement was answered";
    } catch (const TOdbcClient::Failure &failure) {
        EXPECT_EQ(failure.state, QStringLiteral("HYT00")) << failure.what();
    }
    // The bound of 3000 ms shows the time-out and its cancel ended the wait, rather than the
    // connection hanging.
    EXPECT_LT(MillisecondsSince(start), 3000);
    EXPECT_EQ(Query(client, QStringLiteral("SELECT 1")), kOne);
    ASSERT_EQ(endpoint.Clients().size(), 1u);
    // The successful query afterwards shows the connection survived, and exactly one cancel was
    // recorded for it.
    EXPECT_EQ(endpoint.Clients()[0].Cancels(), 1);

    // The cancel gets no answer either: the driver gives the connection up.
    try {
        Query(client, QStringLiteral("SELECT muted"), 1);
        ADD_FAILURE() << "the statement was answered";
    } catch (const TOdbcClient::Failure &failure) {
        // Only a non-empty state is required, because the state the driver reports here is not
        // fixed.
        EXPECT_FALSE(failure.state.isEmpty()) << failure.what();
    }
    // After the mute peer, the connection is gone, so even an answered statement now fails.
    EXPECT_THROW(Query(client, QStringLiteral("SELECT 1")), TOdbcClient::Failure);
}

// Answers "SELECT ?" with the value it was given, doubled.
class DoublingSession : public TTdsSession {
public:
    // A request without arguments gets a plain Ok. Otherwise the first argument is read as a long
    // long, doubled and cut to int.
    Tds::Reply Answer(const Tds::Request &request) override
    {
        if (request.arguments.empty())
            return Tds::Ok();
        return OneNumber(int(request.arguments.front().value.toLongLong() * 2));
    }
};

TEST(TdsEndpoint, PreparedStatementRunsByItsHandleOnceBound)
{
    TTdsEndpoint endpoint;
    // The factory is called for each connection, so every connection gets its own DoublingSession.
    endpoint.SetSessions([] { return std::make_unique<DoublingSession>(); });
    TOdbcClient client(TOdbcClient::ConnectString(endpoint.Port()));
    TOdbcClientStatement statement(client);
    // value and indicator are bound by address, so each Execute sends whatever value holds at that
    // moment.
    SQLINTEGER value = 0;
    SQLLEN indicator = 0;
    statement.Prepare(QStringLiteral("SELECT ? AS n"));
    statement.BindInt(1, &value, &indicator);
    for (int i = 1; i <= 3; ++i) {
        value = i;
        statement.Execute();
        EXPECT_EQ(statement.Rows(), (std::vector<QStringList>{{QString::number(2 * i)}}));
        // Reads off every remaining result so that the statement is free for the next Execute.
        while (statement.NextResult()) {
        }
    }
    const auto client1 = endpoint.Clients().at(0);
    // The first Execute prepares and runs in a single sp_prepexec. The next two reuse the handle
    // through sp_execute, and nothing is unprepared while the statement lives.
    EXPECT_EQ(client1.Calls(QStringLiteral("sp_prepexec")), 1);
    EXPECT_EQ(client1.Calls(QStringLiteral("sp_execute")), 2);
    EXPECT_EQ(client1.Calls(QStringLiteral("sp_unprepare")), 0);
    // Every logged request, the sp_execute runs included, carries the prepared text with ?
    // rewritten to @P1.
    for (const Tds::Request &r : client1.log)
        EXPECT_EQ(r.text, QStringLiteral("SELECT @P1 AS n"));
}

TEST(TdsEndpoint, ProcedureCallGetsItsReturnStatusAndOutputParameters)
{
    TTdsEndpoint endpoint;
    // The endpoint answers the call with the output value 42 and then the return status 3.
    endpoint.Answer(QStringLiteral("dbo.probe"), Tds::Output(QStringLiteral("@1"), Tds::Int(QString()), Tds::IntBytes(42)) + Tds::ReturnStatus(3));
    TOdbcClient client(TOdbcClient::ConnectString(endpoint.Port()));
    TOdbcClientStatement statement(client);
    // status receives the return status and set receives the output value 42. in is sent as 7.
    // kept is an input-output parameter the reply never sets, so it must still hold 5.
    SQLINTEGER status = 0, set = 0, in = 7, kept = 5;
    SQLLEN statusIndicator = 0, setIndicator = 0, inIndicator = 0, keptIndicator = 0;
    statement.BindInt(1, &status, &statusIndicator, SQL_PARAM_OUTPUT);
    statement.BindInt(2, &set, &setIndicator, SQL_PARAM_OUTPUT);
    statement.BindInt(3, &in, &inIndicator);
    statement.BindInt(4, &kept, &keptIndicator, SQL_PARAM_INPUT_OUTPUT);
    statement.ExecuteDirect(QStringLiteral("{? = call dbo.probe(?, ?, ?)}"));
    // The results are drained because ODBC fills output parameters only after all results of the
    // statement have been read.
    while (statement.NextResult()) {
    }
    EXPECT_EQ(status, 3);
    EXPECT_EQ(set, 42);
    EXPECT_EQ(kept, 5);
    // The call reaches the endpoint once, under the procedure's name.
    EXPECT_EQ(endpoint.Clients().at(0).Calls(QStringLiteral("dbo.probe")), 1);
}

TEST(TdsEndpoint, RepliesOfAnyLengthArriveWhole)
{
    TTdsEndpoint endpoint;
    std::vector<Tds::Row> rows;
    std::vector<QStringList> expected;
    for (int i = 0; i < 3000; ++i) {
        // Each row is the number padded to six digits, a blank and six more characters, all
        // repeated three times. That is 39 characters, within the column's 60.
        const QString text = QStringLiteral("%1 青岛啤酒纯生").arg(i, 6, 10, QLatin1Char('0')).repeated(3);
        rows.push_back({Tds::Utf16(text)});
        expected.push_back({text});
    }
    endpoint.Answer(QStringLiteral("SELECT many"), Tds::Rows({Tds::NVarchar(QStringLiteral("t"), 60)}, rows));
    // The text includes a character outside the Basic Multilingual Plane, so each repetition is
    // six UTF-16 units. Thirty thousand repetitions make 180000 units, or 360000 bytes, in one
    // NVARCHAR(MAX) value.
    const QString huge = QStringLiteral("纯生啤酒😀").repeated(30000);
    endpoint.Answer(QStringLiteral("SELECT huge"), Tds::Rows({Tds::NVarcharMax(QStringLiteral("t"))}, {{Tds::Utf16(huge)}, {std::nullopt}}));
    TOdbcClient client(TOdbcClient::ConnectString(endpoint.Port()));
    EXPECT_EQ(Query(client, QStringLiteral("SELECT many")), expected); // some 300 KB
    // The null second row comes back from Rows as the string "NULL".
    EXPECT_EQ(Query(client, QStringLiteral("SELECT huge")), (std::vector<QStringList>{{huge}, {QStringLiteral("NULL")}}));
    // Together the two replies come to well over 600000 bytes received by this one client.
    EXPECT_GT(endpoint.Clients().at(0).bytesReceived, 600000);
}

} // namespace
