// Runs against a database whose write lock another process holds, and runs that race each other.
#include "reliability/ReliabilitySupport.h"

#include <QTemporaryDir>
#include <QThread>
#include <thread>

using namespace Reliability;

namespace {

// Four outlets, so a completed run leaves four rows in CKY_YingYeXiaoShou, as the tests below
// check.
const QStringList kSmallVenue{"--seed", "3", "--outlets", "4", "--items", "60", "--lines", "2000",
                              "--other-days", "1", "--stored", "100"};

// The busy time-out in the connection string sets how long a run waits for another writer's lock.
QStringList ConnectionArgs(const QString &file, int busyTimeoutMs)
{
    return {QStringLiteral("--connection"),
            QStringLiteral("Provider=SQLite;Data Source=%1;Busy Timeout=%2").arg(file).arg(busyTimeoutMs),
            QStringLiteral("--date"), QStringLiteral("2024-01-15")};
}

class LockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath(QStringLiteral("venue.db"));
        MakeVenue(file, kSmallVenue);
    }

    QTemporaryDir dir;
    QString file;
};

// The test process is the other writer: it holds BEGIN IMMEDIATE on its own connection.
class WriteLock {
public:
    // BEGIN IMMEDIATE takes the write lock at once; if that fails the test records a failure
    // instead of throwing, and Release then does nothing.
    explicit WriteLock(VenueLook &look) : m_look(look)
    {
        try {
            m_look.Exec(QStringLiteral("BEGIN IMMEDIATE"));
            m_held = true;
        } catch (const std::exception &error) {
            ADD_FAILURE() << error.what();
        }
    }
    ~WriteLock() { Release(); }
    // Can be called more than once: only the first call after a taken lock rolls back.
    void Release()
    {
        if (m_held)
            m_look.Exec(QStringLiteral("ROLLBACK"));
        m_held = false;
    }

private:
    VenueLook &m_look;
    bool m_held = false;
};

TEST_F(LockTest, RunWaitsItsTimeOutForAHeldWriteLockThenFailsClearlyWritingNothing)
{
    // The hash taken before shows the failed run left the file byte for byte as it was.
    const QByteArray before = FileHash(file);
    const int busyTimeoutMs = 1500;
    VenueLook look(file);
    CommandResult result;
    {
        WriteLock lock(look);
        result = RunCli(ConnectionArgs(file, busyTimeoutMs));
    }
    EXPECT_EQ(result.exitCode, 1);
    // It waited its busy time-out, and not much longer than that.
    EXPECT_GE(result.elapsedMs, busyTimeoutMs - 100);
    EXPECT_LT(result.elapsedMs, 10 * busyTimeoutMs);
    EXPECT_EQ(result.err, QStringLiteral("访问数据库文件 '%1' 出错：database is locked (0x80004005)\n").arg(file));
    EXPECT_TRUE(result.out.isEmpty());
    EXPECT_EQ(look.Count(QStringLiteral("CKY_YingYeXiaoShou")), 0);
    EXPECT_EQ(look.Count(QStringLiteral("CKY_YingYeXiaoShouMingXi")), 0);
    EXPECT_EQ(FileHash(file), before);

    // With the lock gone the same run goes through.
    EXPECT_EQ(RunCli(ConnectionArgs(file, busyTimeoutMs)).exitCode, 0);
    EXPECT_EQ(look.Count(QStringLiteral("CKY_YingYeXiaoShou")), 4);
}

TEST_F(LockTest, LockReleasedWithinTheTimeOutLetsTheWaitingRunWrite)
{
    VenueLook look(file);
    // Held through a pointer so the lock can be dropped while the run is still waiting.
    auto lock = std::make_unique<WriteLock>(look);
    QProcess process;
    process.start(CliPath(), ConnectionArgs(file, 20000));
    ASSERT_TRUE(process.waitForStarted());
    // Still running after 700 ms shows the run is waiting on the lock, not finished or failed.
    QThread::msleep(700);
    EXPECT_EQ(process.state(), QProcess::Running);
    lock.reset();
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_EQ(look.Count(QStringLiteral("CKY_YingYeXiaoShou")), 4);
}

TEST_F(LockTest, TwoRunsStartedTogetherWriteOneSetAndTheOtherIsRefused)
{
    const QString pristine = dir.filePath(QStringLiteral("pristine.db"));
    ASSERT_TRUE(QFile::copy(file, pristine));
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        // Each round starts from the same untouched venue.
        QFile::remove(file);
        ASSERT_TRUE(QFile::copy(pristine, file));
        CommandResult results[2];
        std::thread a([&] { results[0] = RunCli(ConnectionArgs(file, 30000)); });
        std::thread b([&] { results[1] = RunCli(ConnectionArgs(file, 30000)); });
        a.join();
        b.join();

        int written = 0;
        int refused = 0;
        for (const CommandResult &r : results) {
            // Exactly one run writes and prints the done message; the other must exit 0 with
            // nothing on standard output and only the documents-exist notice on standard error.
            if (r.exitCode == 0 && r.out == kDone + QLatin1Char('\n'))
                ++written;
            else if (r.exitCode == 0 && r.out.isEmpty() && r.err == kDocumentsExist + QLatin1Char('\n'))
                ++refused;
            else
                ADD_FAILURE() << r.exitCode << " " << r.err.toStdString();
        }
        EXPECT_EQ(written, 1);
        EXPECT_EQ(refused, 1);
        VenueLook look(file);
        EXPECT_EQ(look.Count(QStringLiteral("CKY_YingYeXiaoShou")), 4);
        // A single distinct creation time shows every detail row came from one run, not a mix of
        // both.
        EXPECT_EQ(look.Rows(QStringLiteral("SELECT count(DISTINCT CKYYXSMX_CreateTime) FROM CKY_YingYeXiaoShouMingXi")),
                  QStringList{"1"});
    }
}

}
