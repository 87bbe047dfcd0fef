// The SQL Server path through the real drivers (unixODBC, FreeTDS) against the test endpoint: what
// reaches the server at login, what a time-out, an error and a long Chinese text in a varchar
// column become on this side, and a whole run answered from a SQLite venue.
#include "base/Exception.h"
#include "data/ADOConnection.h"
#include "data/ADOQuery.h"
#include "data/ConnectionString.h"
#include "data/Field.h"
#include "data/Transaction.h"
#include "data/sqlserver/OdbcConnection.h"
#include "data/sqlserver/OdbcProvider.h"
#include "data/sqlserver/OdbcStatement.h"
#include "data/sqlserver/SqlServerTarget.h"
#include "generate/BusinessDate.h"
#include "generate/GenerationFixture.h"
#include "generate/GenerationRun.h"
#include "support/RunMessages.h"
#include "support/TdsEndpoint.h"
#include "support/TdsVenue.h"
#include "support/WorkedOutVenue.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

namespace {

QString EndpointConnectionString(const TTdsEndpoint &endpoint, const QString &user = QStringLiteral("sa"),
                                 const QString &password = QStringLiteral("secret"), const QString &database = QStringLiteral("venue"))
{
    TConnectionString cs;
    cs.SetValue(QStringLiteral("Provider"), QStringLiteral("SQLOLEDB.1"));
    cs.SetValue(QStringLiteral("Data Source"), QStringLiteral("127.0.0.1,%1").arg(endpoint.Port()));
    cs.SetValue(QStringLiteral("User ID"), user);
    cs.SetValue(QStringLiteral("Password"), password);
    cs.SetValue(QStringLiteral("Initial Catalog"), database);
    // Five seconds of Connect Timeout, which EndpointTarget hands to ResolveSqlServerTarget as the
    // login time-out.
    cs.SetValue(QStringLiteral("Connect Timeout"), QStringLiteral("5"));
    return cs.Compose();
}

// The string is composed and then parsed back, the same way the backend resolves a connection
// string. The backend test below expects statementTimeoutSeconds to come out of this string as 30.
SqlServerTarget EndpointTarget(const TTdsEndpoint &endpoint)
{
    const TConnectionString cs = TConnectionString::Parse(EndpointConnectionString(endpoint));
    return ResolveSqlServerTarget(cs, cs.Value(QStringLiteral("Connect Timeout")).toInt());
}

// A connection made as the SQL Server backend makes it, for the statements of this layer.
class EndpointConnection : public TOdbcConnection {
public:
    // Delegates to the private constructor, so the target is resolved once and its connectString
    // and loginTimeoutSeconds come from the same resolution.
    explicit EndpointConnection(const TTdsEndpoint &endpoint) : EndpointConnection(EndpointTarget(endpoint)) {}

private:
    // Private, so from outside the only way to build one is from an endpoint.
    explicit EndpointConnection(const SqlServerTarget &target) : TOdbcConnection(target.connectString, target.loginTimeoutSeconds) {}
};

// A login made through TADOConnection must reach the endpoint with user, password and database
// exactly as given, including separators, braces, spaces and non-ASCII text.
TEST(SqlServerEndpoint, LoginCarriesEveryValueIntact)
{
    TTdsEndpoint endpoint;
    // Each value mixes ';', '=', braces and spaces, which a connection string treats specially.
    // The password also has leading and trailing spaces, so any trimming or quoting slip shows up
    // in the comparison.
    const QString user = QStringLiteral("sa;x=1 {y}");
    const QString password = QStringLiteral(" p;a}}s=s {w}} 中文.dsn ");
    const QString database = QStringLiteral("venue.DSN;2");
    TADOConnection connection(EndpointConnectionString(endpoint, user, password, database));
    connection.Open();
    // LastLogin is optional. The ASSERT stops the test before the dereferences below if the
    // endpoint recorded no login.
    const auto login = endpoint.LastLogin();
    ASSERT_TRUE(login.has_value());
    EXPECT_EQ(login->user, user);
    EXPECT_EQ(login->password, password);
    EXPECT_EQ(login->database, database);
}

// A TOdbcStatement with a one-second time-out meets a request that is never answered. It must fail
// with the Timeout code and SQLSTATE HYT00, and the same statement must then run another query.
TEST(SqlServerEndpoint, StatementTimeOutIsTheTimeOutCodeAndTheConnectionGoesOn)
{
    TTdsEndpoint endpoint;
    // The endpoint leaves WAITFOR requests unanswered, so only the statement's own time-out can
    // end the call.
    endpoint.Ignore(QStringLiteral("WAITFOR"));
    endpoint.Answer(QStringLiteral("SELECT 7"), Tds::Rows({Tds::BigInt(QStringLiteral("n"))}, {{Tds::BigIntBytes(7)}}));
    EndpointConnection connection(endpoint);
    const int timeoutSeconds = 1;
    TOdbcStatement statement(connection.Handle(), timeoutSeconds);
    QElapsedTimer timer;
    timer.start();
    try {
        statement.ExecuteDirect(QStringLiteral("WAITFOR DELAY '00:01:00'"));
        ADD_FAILURE() << "no time-out";
    } catch (const EOleException &error) {
        EXPECT_EQ(error.ErrorCode(), ResultCode::Timeout) << error.what();
        EXPECT_EQ(error.SqlState(), QStringLiteral("HYT00"));
    }
    // It waited its time-out (less the clock's coarseness), and not much longer.
    EXPECT_GE(timer.elapsed(), timeoutSeconds * 900);
    // With timeoutSeconds 1 the window is 900 ms to 10000 ms. Both ends are far below the
    // one-minute WAITFOR, so an ignored time-out fails here.
    EXPECT_LT(timer.elapsed(), timeoutSeconds * 10000);

    // The statement that timed out is used again, which shows the cancel left both it and its
    // connection fit for the next request.
    statement.ExecuteDirect(QStringLiteral("SELECT 7"));
    const ResultSet result = statement.ReadAll();
    ASSERT_EQ(result.rows.size(), 1u);
    EXPECT_EQ(result.rows[0][0].toLongLong(), 7);
}

// One server error: its text, message number, severity, whether it is sent as terminating, and the
// ResultCode expected on this side.
struct ServerErrorCase {
    const char *what;
    int number;
    int severity;
    bool terminated;
    uint32_t code;
};

// Numbers 515, 8152 and 208 all have severity 16 yet expect Constraint, Conversion and
// UnknownTable. The code must therefore follow the message number, not the severity.
const ServerErrorCase serverErrorCases[] = {
    {"duplicate key", 2627, 14, true, ResultCode::Constraint},
    {"NULL into NOT NULL", 515, 16, true, ResultCode::Constraint},
    {"too long", 8152, 16, true, ResultCode::Conversion},
    {"deadlock victim", 1205, 13, false, ResultCode::Fail},
    {"unknown table", 208, 16, false, ResultCode::UnknownTable},
    {"syntax", 102, 15, false, ResultCode::Syntax},
};

TEST(SqlServerEndpoint, ServerErrorsCarryTheCodeOfTheirFirstError)
{
    TTdsEndpoint endpoint;
    for (const ServerErrorCase &c : serverErrorCases) {
        // The statement carries its key in a trailing SQL comment. The semicolon ends the number,
        // so no key is contained in a statement for a longer number.
        endpoint.Answer(QStringLiteral("case %1;").arg(c.number), Tds::Failed(c.number, c.severity, QString::fromUtf8(c.what), c.terminated));
    }
    EndpointConnection connection(endpoint);
    for (const ServerErrorCase &c : serverErrorCases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new statement on the one connection, so later cases also show that the
        // connection outlives every error before them.
        TOdbcStatement statement(connection.Handle(), 30);
        try {
            statement.ExecuteDirect(QStringLiteral("INSERT INTO T VALUES (1) -- case %1;").arg(c.number));
            ADD_FAILURE() << "no error";
        } catch (const EOleException &error) {
            EXPECT_EQ(error.ErrorCode(), c.code) << std::hex << error.ErrorCode() << " " << error.what();
            EXPECT_EQ(error.NativeError(), c.number);
            // Only the SQLSTATE's length is checked, since its value varies from error to error.
            EXPECT_EQ(error.SqlState().size(), 5);
            EXPECT_TRUE(error.Message().contains(QString::fromUtf8(c.what))) << error.what();
        }
    }
}

// Three rows read through the ODBC layer: full values, then NULLs, then empty values.
TEST(SqlServerEndpoint, ChineseTextInAVarcharColumnIsReadWhole)
{
    TTdsEndpoint endpoint;
    // 15 characters: the 30 bytes of the column in code page 936, 45 in UTF-8.
    const QString full = QStringLiteral("青岛啤酒纯生青岛啤酒纯生青岛啤");
    // Two repeats of a 12-byte run plus a 6-byte run, which is 30 bytes and fills the varchar(30)
    // column exactly.
    const QByteArray gbk = QByteArray::fromHex("c7e0b5bac6a1bec6b4bfc9fa").repeated(2) + QByteArray::fromHex("c7e0b5bac6a1");
    // The emoji is a surrogate pair, so each repeat is 6 UTF-16 code units and the whole value is
    // 48.
    const QString wide = QStringLiteral("纯生啤酒😀").repeated(8);
    endpoint.Answer(QStringLiteral("FROM Food"),
                    Tds::Rows({Tds::VarcharCp936(QStringLiteral("FD_Name"), 30), Tds::NVarchar(QStringLiteral("FD_Unit"), 60)},
                              {{gbk, Tds::Utf16(wide)}, {std::nullopt, std::nullopt}, {QByteArray(""), QByteArray("")}}));
    EndpointConnection connection(endpoint);
    TOdbcStatement statement(connection.Handle(), 30);
    statement.ExecuteDirect(QStringLiteral("SELECT FD_Name, FD_Unit FROM Food"));
    const ResultSet result = statement.ReadAll();
    ASSERT_EQ(result.rows.size(), 3u);
    EXPECT_EQ(result.rows[0][0].toString(), full);
    EXPECT_EQ(result.rows[0][1].toString(), wide);
    EXPECT_TRUE(result.rows[1][0].isNull());
    EXPECT_TRUE(result.rows[1][1].isNull());
    EXPECT_TRUE(result.rows[2][0].toString().isEmpty());
    EXPECT_FALSE(result.rows[2][0].isNull());
}

// A ROLLBACK that the server refuses with error 3903 must leave the connection closed, and the
// connection's next use must open it again.
TEST(SqlServerEndpoint, ARefusedRollbackClosesTheConnectionAndTheNextUseOpensAnew)
{
    TTdsEndpoint endpoint;
    endpoint.Answer(QStringLiteral("ROLLBACK"), Tds::Failed(3903, 16, QStringLiteral("no corresponding BEGIN TRANSACTION")));
    TADOConnection connection(EndpointConnectionString(endpoint));
    {
        // The scope ends without Commit, so the transaction rolls back and the endpoint refuses
        // it. No exception escapes the scope, yet the connection ends closed.
        TTransaction transaction(connection, TTransaction::Mode::Immediate);
    }
    EXPECT_FALSE(connection.Connected());
    // Exactly one ROLLBACK was sent, so the refused one is not tried again.
    EXPECT_EQ(endpoint.Requests(QStringLiteral("ROLLBACK")), 1);

    // Starting a transaction on the closed connection reconnects it.
    TTransaction again(connection, TTransaction::Mode::Immediate);
    EXPECT_TRUE(connection.Connected());
    // Called explicitly, the refused rollback throws, unlike the scope exit above. Either way the
    // connection is closed afterwards.
    EXPECT_THROW(again.Rollback(), EOleException);
    EXPECT_FALSE(connection.Connected());
}

// sys.columns as the endpoint gives it for a table Food(FD_No varchar, FD_Name nvarchar, FD_Id identity).
Tds::Reply FoodColumns()
{
    // Wraps a UTF-16 cell in an optional, so the rows can mix text cells with std::nullopt for
    // NULL.
    const auto text = [](const char *value) { return std::optional<QByteArray>(Tds::Utf16(QString::fromLatin1(value))); };
    // Only FD_Id has is_identity 1 and a NULL collation, and DescribeTable is expected to pick it
    // as identityColumn.
    return Tds::Rows({Tds::NVarchar(QStringLiteral("name"), 128), Tds::NVarchar(QStringLiteral("type"), 128), Tds::BigInt(QStringLiteral("is_identity")),
                      Tds::NVarchar(QStringLiteral("collation_name"), 128)},
                     {{text("FD_No"), text("varchar"), Tds::BigIntBytes(0), text("Chinese_PRC_CI_AS")},
                      {text("FD_Name"), text("nvarchar"), Tds::BigIntBytes(0), text("Chinese_PRC_CI_AS")},
                      {text("FD_Id"), text("int"), Tds::BigIntBytes(1), std::nullopt}});
}

// The same 30-byte code page 936 value and a NULL, read through TADOQuery and the backend instead
// of a bare statement.
TEST(SqlServerEndpoint, TheBackendReadsLongChineseTextWhole)
{
    TTdsEndpoint endpoint;
    const QByteArray gbk = QByteArray::fromHex("c7e0b5bac6a1bec6b4bfc9fa").repeated(2) + QByteArray::fromHex("c7e0b5bac6a1");
    endpoint.Answer(QStringLiteral("from Food"), Tds::Rows({Tds::VarcharCp936(QStringLiteral("FD_Name"), 30)}, {{gbk}, {std::nullopt}}));
    TADOConnection connection(EndpointConnectionString(endpoint));
    TADOQuery query(&connection);
    query.SetSQLText(QStringLiteral("select FD_Name from Food"));
    query.Open();
    EXPECT_EQ(query.FieldByName(QStringLiteral("FD_Name")).AsString(), QStringLiteral("青岛啤酒纯生青岛啤酒纯生青岛啤"));
    // Moves to the second row, whose cell was sent as NULL.
    query.Next();
    EXPECT_TRUE(query.FieldByName(QStringLiteral("FD_Name")).IsNull());
}

TEST(SqlServerEndpoint, TheBackendTimesOutStatementsAndLocks)
{
    TTdsEndpoint endpoint;
    endpoint.Ignore(QStringLiteral("WAITFOR"));
    // sp_getapplock is answered with -1, and LockResource is expected to turn that return into the
    // Timeout code.
    endpoint.Answer(QStringLiteral("sp_getapplock"), Tds::Rows({Tds::BigInt(QString())}, {{Tds::BigIntBytes(-1)}}));
    endpoint.Answer(QStringLiteral("SELECT 7"), Tds::Rows({Tds::BigInt(QStringLiteral("n"))}, {{Tds::BigIntBytes(7)}}));
    SqlServerTarget target = EndpointTarget(endpoint);
    // No statement time-out is named in the connection string, so 30 seconds is what resolution
    // gives. It is then lowered to one second so the unanswered WAITFOR ends quickly.
    EXPECT_EQ(target.statementTimeoutSeconds, 30);
    target.statementTimeoutSeconds = 1;
    TOdbcProvider provider(target);
    try {
        provider.Execute(QStringLiteral("WAITFOR DELAY '00:01:00'"));
        ADD_FAILURE() << "no time-out";
    } catch (const EOleException &error) {
        EXPECT_EQ(error.ErrorCode(), ResultCode::Timeout) << error.what();
    }
    // The provider keeps working after the time-out.
    EXPECT_EQ(provider.Execute(QStringLiteral("SELECT 7")).rows.at(0).at(0).toLongLong(), 7);
    try {
        provider.LockResource(QStringLiteral("salesdocs-1"));
        ADD_FAILURE() << "the lock was granted";
    } catch (const EOleException &error) {
        EXPECT_EQ(error.ErrorCode(), ResultCode::Timeout) << error.what();
    }
}

TEST(SqlServerEndpoint, AFailedInsertLeavesTheConnectionUsable)
{
    TTdsEndpoint endpoint;
    // Answers the column query that DescribeTable sends.
    endpoint.Answer(QStringLiteral("FROM sys.columns"), FoodColumns());
    // The insert fails and its batch goes on: the key's result set is still on its way when the
    // driver reports the error.
    endpoint.Answer(QStringLiteral("INSERT INTO [Food]"),
                    Tds::Failed(2627, 14, QStringLiteral("Violation of PRIMARY KEY constraint"), true)
                        + Tds::Rows({Tds::BigInt(QString())}, {{std::nullopt}}));
    // Used after each failed insert to show the connection still answers.
    endpoint.Answer(QStringLiteral("SELECT 7"), Tds::Rows({Tds::BigInt(QStringLiteral("n"))}, {{Tds::BigIntBytes(7)}}));
    TADOConnection connection(EndpointConnectionString(endpoint));
    connection.Open();
    IProvider &provider = connection.Provider();
    const auto food = provider.DescribeTable(QStringLiteral("Food"));
    // Taken from the row with is_identity 1.
    EXPECT_EQ(food->identityColumn, QStringLiteral("FD_Id"));
    // Two attempts. The second shows that the first failure left no unread result set that would
    // block the next statement.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            provider.InsertRow(*food, {QStringLiteral("FD_No"), QStringLiteral("FD_Name")}, {QStringLiteral("1"), QStringLiteral("啤酒")});
            ADD_FAILURE() << "the insert went in";
        } catch (const EOleException &error) {
            EXPECT_EQ(error.ErrorCode(), ResultCode::Constraint) << error.what();
        }
        EXPECT_EQ(provider.Execute(QStringLiteral("SELECT 7")).rows.at(0).at(0).toLongLong(), 7);
    }
}

TEST(SqlServerEndpoint, TextTheCodePageOfItsColumnCannotHoldIsRefusedWithTheConversionCode)
{
    TTdsEndpoint endpoint;
    endpoint.Answer(QStringLiteral("FROM sys.columns"), FoodColumns());
    // The server's answer when the check of FD_No finds a character its code page has not.
    endpoint.Answer(QStringLiteral("INSERT INTO [Food]"),
                    Tds::Rows({Tds::NVarchar(QStringLiteral("salesdocs_refused_column"), 128)}, {{Tds::Utf16(QStringLiteral("FD_No"))}}));
    TADOConnection connection(EndpointConnectionString(endpoint));
    connection.Open();
    IProvider &provider = connection.Provider();
    const auto food = provider.DescribeTable(QStringLiteral("Food"));
    try {
        // FD_No is varchar with a Chinese collation and gets an emoji. FD_Name is nvarchar and
        // gets Chinese text.
        provider.InsertRow(*food, {QStringLiteral("FD_Name"), QStringLiteral("FD_No")}, {QStringLiteral("啤酒"), QStringLiteral("😀")});
        ADD_FAILURE() << "the insert went in";
    } catch (const EOleException &error) {
        EXPECT_EQ(error.ErrorCode(), ResultCode::Conversion) << error.what();
        EXPECT_TRUE(error.Message().contains(QStringLiteral("FD_No"))) << error.what();
    }
    // Only the varchar column is checked, in its own collation.
    EXPECT_EQ(endpoint.Requests(QStringLiteral("t COLLATE Chinese_PRC_CI_AS")), 1);
    // The check names the column it refuses in a literal aliased salesdocs_refused_column, the
    // column name the endpoint answers with.
    EXPECT_EQ(endpoint.Requests(QStringLiteral("SELECT N'FD_No' AS salesdocs_refused_column")), 1);
    // The nvarchar column is never checked.
    EXPECT_EQ(endpoint.Requests(QStringLiteral("N'FD_Name'")), 0);
}

// A full generation run through FreeTDS against a SQLite venue must write the hand-worked details.
// A second run for the same day must be refused.
TEST(SqlServerEndpoint, AWholeRunThroughFreeTdsWritesTheDocumentsWorkedOutByHand)
{
    TVenueDb venue;
    WorkedOutVenue::FillVenue(venue);
    TTdsEndpoint endpoint;
    // Column types are read from the SQL Server schema script in the source tree, so sessions
    // describe tables as that script declares them.
    const TdsVenue::ServerTypes types = TdsVenue::ReadServerTypes(QStringLiteral(SALESDOCS_SOURCE_DIR "/db/sqlserver/venue.sql"));
    // Each client gets its own session over the same SQLite file. The lambda captures venue and
    // types by reference; both are declared before the endpoint, so they are destroyed after it.
    endpoint.SetSessions([&] { return std::make_unique<TTdsVenueSession>(venue.Path(), types); });
    const TDateTime day = PickDay(InitialBusinessDate(), 2024, 1, 15);
    TADOConnection connection(EndpointConnectionString(endpoint));
    RecordingRunHost host(day);
    EXPECT_EQ(RunGeneration(connection, host), RunOutcome::Written) << host.messages.join(QLatin1Char('\n')).toStdString();
    // The run reports exactly one message, kDone.
    EXPECT_EQ(host.messages, QStringList{RunMessages::kDone});
    EXPECT_EQ(venue.Rows(QString::fromUtf8(WorkedOutVenue::kDetailColumns)), WorkedOutVenue::kWorkedOutDetails);

    // The same day again: the checks see the documents through the endpoint too.
    RecordingRunHost again(day);
    // The second run sees the documents of the first through the endpoint and is refused without
    // writing.
    EXPECT_EQ(RunGeneration(connection, again), RunOutcome::Refused);
    EXPECT_EQ(again.messages, QStringList{RunMessages::kDocumentsExist});
}

struct EncryptionCase {
    const char *what;
    const char *setting; // appended to the connection string
    int preLogin;        // what the driver asks for: 0 login only, 1 all, 2 none
    bool connects;       // to this endpoint, which offers no encryption
};

const EncryptionCase encryptionCases[] = {
    {"none given: what the server offers", "", 0, true},
    {"False: none at all", "Use Encryption for Data=False", 2, true},
    {"True: required, refused where the server has none", "Use Encryption for Data=True", 1, false},
};

// A new endpoint for each case, so Clients() holds only that case's connection.
TEST(SqlServerEndpoint, EncryptionIsAskedForAsTheConnectionStringSays)
{
    for (const EncryptionCase &c : encryptionCases) {
        SCOPED_TRACE(c.what);
        TTdsEndpoint endpoint;
        // With the empty setting the string ends in a bare ';'.
        TADOConnection connection(EndpointConnectionString(endpoint) + QLatin1Char(';') + QString::fromUtf8(c.setting));
        try {
            connection.Open();
            EXPECT_TRUE(c.connects);
        } catch (const EOleException &error) {
            EXPECT_FALSE(c.connects) << error.what();
            EXPECT_EQ(error.ErrorCode(), ResultCode::Fail);
        }
        // There is exactly one client even when the connect is refused, so the pre-login request
        // is recorded before the refusal.
        ASSERT_EQ(endpoint.Clients().size(), 1u);
        EXPECT_EQ(endpoint.Clients().front().encryption, std::optional<int>(c.preLogin));
    }
}

} // namespace
