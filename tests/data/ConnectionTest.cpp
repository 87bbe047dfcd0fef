/*
 * Tests TADOConnection: opening and closing a venue file, a connection string that can change only
 * while closed, failures reported as ResultCode::Fail for a missing file or one that is no
 * database, the release of file descriptors on Close and destruction, and a network connection to
 * a port where nothing listens failing well before its login timeout.
 */
#include "DataTestSupport.h"
#include "support/OpenFiles.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A loopback port on which nothing listens: bound by the system, then released.
int FreeLoopbackPort()
{
    // Binding to port 0 lets the system pick a free loopback port, which getsockname reads back;
    // the socket is closed without listening, so connections to that port are refused. 0 is
    // returned if bind or getsockname failed.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
                       && ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0;
    ::close(fd);
    return bound ? ntohs(address.sin_port) : 0;
}

} // namespace

class ConnectionTest : public VenueFixture {};

TEST_F(ConnectionTest, OpensAndClosesAnExistingFile)
{
    EXPECT_FALSE(connection.Connected());
    connection.Open();
    EXPECT_TRUE(connection.Connected());
    // SetConnected(false) and SetConnected(true) act like Close and Open; Close on a closed
    // connection is harmless.
    connection.SetConnected(false);
    EXPECT_FALSE(connection.Connected());
    connection.SetConnected(true);
    EXPECT_TRUE(connection.Connected());
    connection.Close();
    connection.Close();
    EXPECT_FALSE(connection.Connected());
}

TEST_F(ConnectionTest, ConnectionStringChangesOnlyWhileClosed)
{
    connection.Open();
    EXPECT_THROW(connection.SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=x.db")), EDatabaseError);
    // The refused change leaves the connection string as it was.
    EXPECT_EQ(connection.ConnectionString(), venue.ConnectionString(200));
    connection.Close();
    connection.SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=x.db"));
    EXPECT_EQ(connection.ConnectionString(), QStringLiteral("Provider=SQLite;Data Source=x.db"));
}

TEST_F(ConnectionTest, MissingFileFailsWithGenericCodeAndIsNotCreated)
{
    const QString missing = venue.DirPath() + QStringLiteral("/missing.db");
    TADOConnection other(QStringLiteral("Provider=SQLite;Data Source=") + missing);
    EXPECT_EQ(ResultCodeOf([&] { other.Open(); }), ResultCode::Fail);
    EXPECT_FALSE(other.Connected());
    // Open must not create the file it could not find.
    EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST_F(ConnectionTest, FileThatIsNoDatabaseFailsWithGenericCode)
{
    const QString path = venue.DirPath() + QStringLiteral("/notes.db");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 4096 bytes of 'x' give a file of some size whose content is not a database.
    file.write(QByteArray(4096, 'x'));
    file.close();
    TADOConnection other(QStringLiteral("Provider=SQLite;Data Source=") + path);
    EXPECT_EQ(ResultCodeOf([&] { other.Open(); }), ResultCode::Fail);
    EXPECT_FALSE(other.Connected());
}

TEST_F(ConnectionTest, BackendConnectionsAreReleased)
{
    // The fixture's own look at the file holds it open too.
    const int before = OpenDescriptorsOn(venue.Path());
    ASSERT_GT(before, 0);
    {
        TADOConnection other(venue.ConnectionString());
        TADOQuery query(&other);
        query.SetSQLText(QStringLiteral("select * from Food"));
        query.Open();
        // A second connection opened through its query adds exactly one descriptor, and Close
        // gives it back.
        EXPECT_EQ(OpenDescriptorsOn(venue.Path()), before + 1);
        other.Close();
        EXPECT_EQ(OpenDescriptorsOn(venue.Path()), before);
        other.Open();
    }
    EXPECT_EQ(OpenDescriptorsOn(venue.Path()), before);
}

TEST(SqlServerConnection, NothingListeningFailsAtOnceWithGenericCode)
{
    const int port = FreeLoopbackPort();
    ASSERT_GT(port, 0);
    const int connectTimeoutSeconds = 5;
    TADOConnection connection(QStringLiteral("Provider=SQLOLEDB;Password=x;User ID=sa;Initial Catalog=zysys;"
                                             "Data Source=127.0.0.1,%1;Connect Timeout=%2")
                                  .arg(port)
                                  .arg(connectTimeoutSeconds));
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(ResultCodeOf([&] { connection.Open(); }), ResultCode::Fail);
    // A refused connection fails without waiting out the login time-out.
    EXPECT_LT(timer.elapsed(), connectTimeoutSeconds * 1000);
    EXPECT_FALSE(connection.Connected());
}
