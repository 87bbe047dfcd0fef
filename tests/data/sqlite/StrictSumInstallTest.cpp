// The strict SUM is part of the SQLite dialect: a connection that cannot have it must not run on
// SQLite's own SUM, which counts a text that is no number as 0.
#include "base/Exception.h"
#include "data/sqlite/SqliteConnection.h"
#include "data/sqlite/SqliteStatement.h"
#include "data/sqlite/SqliteStrictSum.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

TEST(StrictSumInstall, RefusalBySqliteIsAProviderFailure)
{
    const TSqliteConnection connection(QStringLiteral(":memory:"), TSqliteConnection::Access::CreateReadWrite);
    {
        // SQLite will not replace a function while a statement of the connection is running.
        sqlite3_stmt *running = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(connection.Handle(), "SELECT 1 UNION ALL SELECT 2", -1, &running, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(running), SQLITE_ROW);
        try {
            InstallStrictSum(connection.Handle());
            ADD_FAILURE() << "installed during a running statement";
        } catch (const EOleException &error) {
            EXPECT_EQ(error.ErrorCode(), ResultCode::Fail);
            EXPECT_EQ(error.NativeError(), SQLITE_BUSY);
            EXPECT_TRUE(error.Message().contains(QLatin1String("active statements"))) << error.what();
        }
        sqlite3_finalize(running);
    }
    InstallStrictSum(connection.Handle());
    EXPECT_THROW(TSqliteStatement(connection, QStringLiteral("SELECT SUM(v) FROM (SELECT 'x' AS v)")).ReadAll(), EOleException);
}

TEST(StrictSumInstall, NoConnectionIsAProviderFailure)
{
    try {
        InstallStrictSum(nullptr);
        ADD_FAILURE() << "installed without a connection";
    } catch (const EOleException &error) {
        EXPECT_EQ(error.ErrorCode(), ResultCode::Fail);
    }
}
