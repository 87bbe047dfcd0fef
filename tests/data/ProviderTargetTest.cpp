// Which backend a connection string names, and what the surface reads for it.
#include "base/Exception.h"
#include "data/ProviderTarget.h"

#include <gtest/gtest.h>

namespace {

// With only a provider and a file given, the busy time-out is 5000 ms and the login time-out is 15
// s.
TEST(ResolveProvider, SqliteFileAndTimeouts)
{
    ProviderTarget target = ResolveProvider(TConnectionString::Parse(QStringLiteral("Provider=SQLite;Data Source=/var/venue/zysys.db")));
    EXPECT_EQ(target.kind, ProviderTarget::Kind::Sqlite);
    EXPECT_EQ(target.sqliteFile, QStringLiteral("/var/venue/zysys.db"));
    EXPECT_EQ(target.busyTimeoutMs, 5000);
    EXPECT_EQ(target.loginTimeoutSeconds, 15);

    // Keys and provider names match in any case, and a double-quoted value keeps its semicolon and
    // loses its quotes.
    target = ResolveProvider(TConnectionString::Parse(QStringLiteral("provider=sqlite;data source=\"venue; copy.db\";Busy Timeout=250;Connect Timeout=3")));
    EXPECT_EQ(target.kind, ProviderTarget::Kind::Sqlite);
    EXPECT_EQ(target.sqliteFile, QStringLiteral("venue; copy.db"));
    EXPECT_EQ(target.busyTimeoutMs, 250);
    EXPECT_EQ(target.loginTimeoutSeconds, 3);

    target = ResolveProvider(TConnectionString::Parse(QStringLiteral("Provider=SQLOLEDB;Data Source=.;Connect Timeout=30")));
    EXPECT_EQ(target.kind, ProviderTarget::Kind::SqlServer);
    EXPECT_EQ(target.loginTimeoutSeconds, 30);
    // A version suffix after the provider name still selects SQL Server.
    target = ResolveProvider(TConnectionString::Parse(QStringLiteral("Provider=sqloledb.1;Data Source=.")));
    EXPECT_EQ(target.kind, ProviderTarget::Kind::SqlServer);
}

TEST(ResolveProvider, UnusableStringsFailNamingWhatIsWrong)
{
    // For a bad time-out value, the SQLite cases expect the value itself in the message, while the
    // SQL Server case expects the key name.
    const struct {
        const char *text;
        const char *named; // what the message must show the operator
    } cases[] = {
        {"Data Source=.;User ID=sa", "Provider"},                        // no provider
        {"Provider=;Data Source=.", "Provider"},                         // empty provider
        {"Provider=MSDASQL;Data Source=.", "MSDASQL"},                   // unknown provider
        {"Provider=SQLite", "Data Source"},                              // no file
        {"Provider=SQLite;Data Source=  ", "Data Source"},               // empty file
        {"Provider=SQLite;Data Source=a.db;Busy Timeout=soon", "soon"},
        {"Provider=SQLite;Data Source=a.db;Connect Timeout=-1", "-1"},
        {"Provider=SQLOLEDB;Connect Timeout=soon", "Connect Timeout"},
    };
    // Each case must throw. If one does not, a failure is recorded and the loop goes on to the
    // other strings.
    for (const auto &c : cases) {
        try {
            ResolveProvider(TConnectionString::Parse(QString::fromUtf8(c.text)));
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const EOleException &e) {
            // Each refusal must be an EOleException with the generic Fail code. Any other
            // exception type escapes and fails the test.
            EXPECT_EQ(e.ErrorCode(), ResultCode::Fail) << c.text;
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.named))) << c.text << ": " << e.what();
        }
    }
}

} // namespace
