// The strict SUM is part of the SQLite dialect: a connection that cannot have it must not run on
// SQLite's own SUM, which counts a text that is no number as 0.
#include "base/Exception.h"
#include "data/sqlite/SqliteStrictSum.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

class StrictSumInstallTest : public ::testing::Test {
protected:
    StrictSumInstallTest() { db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name); }
    ~StrictSumInstallTest() override
    {
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }

    const QString name = QStringLiteral("strict-sum-install");
    QSqlDatabase db;
};

} // namespace

TEST_F(StrictSumInstallTest, RefusalBySqliteIsAProviderFailure)
{
    db.setDatabaseName(QStringLiteral(":memory:"));
    ASSERT_TRUE(db.open());
    {
        // SQLite will not replace a function while a statement of the connection is running.
        QSqlQuery running(db);
        ASSERT_TRUE(running.exec(QStringLiteral("SELECT 1 UNION ALL SELECT 2")));
        ASSERT_TRUE(running.next());
        try {
            InstallStrictSum(db);
            ADD_FAILURE() << "installed during a running statement";
        } catch (const EOleException &error) {
            EXPECT_EQ(error.ErrorCode(), ResultCode::Fail);
            EXPECT_EQ(error.NativeError(), 5); // SQLITE_BUSY
            EXPECT_TRUE(error.Message().contains(QLatin1String("active statements"))) << error.what();
        }
    }
    InstallStrictSum(db);
    QSqlQuery sum(db);
    EXPECT_FALSE(sum.exec(QStringLiteral("SELECT SUM(v) FROM (SELECT 'x' AS v)")));
    db.close();
}

TEST_F(StrictSumInstallTest, AConnectionWithoutASqliteHandleIsAProviderFailure)
{
    // Never opened: the driver has no SQLite connection to install on.
    try {
        InstallStrictSum(db);
        ADD_FAILURE() << "installed without a connection";
    } catch (const EOleException &error) {
        EXPECT_EQ(error.ErrorCode(), ResultCode::Fail);
    }
}
