// Places the program cannot write: the venue file, the venue's directory, the directory of
// SQLError.log and that file itself, the log writer's directory. Each gives the program's clear
// error where it reports one, loses nothing that was there and never crashes.
#include "reliability/ReliabilitySupport.h"

#include "log/LogTestSupport.h"
#include "log/uSafeObjLog.h"

#include <QDir>
#include <QTemporaryDir>

using namespace Reliability;
using namespace std::chrono_literals;

namespace {

// Sizes for the venue generator with a fixed seed, kept small so that each test can build its own
// venue quickly.
const QStringList kSmallVenue{"--seed", "5", "--outlets", "3", "--items", "40", "--lines", "800",
                              "--other-days", "1", "--stored", "50"};

class ReadOnlyTest : public ::testing::Test {
protected:
    // Each test gets a fresh venue in its own subdirectory of a temporary directory. That
    // subdirectory can then be made immutable on its own while the test's other paths stay
    // writable.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        venueDir = dir.filePath(QStringLiteral("venue"));
        ASSERT_TRUE(QDir().mkdir(venueDir));
        file = venueDir + QStringLiteral("/venue.db");
        MakeVenue(file, kSmallVenue);
    }

    // Checks after a failed run: the file has the same bytes as before and nothing sits beside it
    // (hidden files included, so a leftover journal would show). The database is intact and no
    // sales document was written.
    void ExpectUntouched(const QByteArray &hashBefore)
    {
        EXPECT_EQ(FileHash(file), hashBefore);
        EXPECT_EQ(QDir(venueDir).entryList(QDir::Files | QDir::Hidden), QStringList{"venue.db"});
        VenueLook look(file);
        EXPECT_EQ(look.IntegrityCheck(), QStringLiteral("ok"));
        EXPECT_EQ(look.Count(QStringLiteral("CKY_YingYeXiaoShou")), 0);
    }

    // Spoils the first page of the outlet table, so that the checks pass and the outlet query
    // fails with the provider's generic error: the path on which SQLError.log is written.
    void SpoilOutletTable()
    {
        int rootPage = 0;
        int pageSize = 0;
        {
            // The look is closed at the end of this block, before the file is opened for writing
            // below.
            VenueLook look(file);
            rootPage = look.Rows(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'PrintFoodSet'")).value(0).toInt();
            pageSize = look.Rows(QStringLiteral("PRAGMA page_size")).value(0).toInt();
        }
        // Page 1 holds the schema, and an empty result reads as 0, so a value above 1 shows that
        // the table was found on a page of its own.
        ASSERT_GT(rootPage, 1);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Pages count from 1, so page N starts at (N - 1) * pageSize. Root page 3 with 4096-byte
        // pages is spoiled at offset 8192.
        ASSERT_TRUE(f.seek(qint64(rootPage - 1) * pageSize));
        ASSERT_EQ(f.write("\xff", 1), 1);
    }

    QTemporaryDir dir;
    QString venueDir;
    QString file;
};

TEST_F(ReadOnlyTest, ReadOnlyVenueFileFailsClearlyAndStaysAsItWas)
{
    const QByteArray before = FileHash(file);
    CommandResult result;
    {
        Immutable guard(file);
        SKIP_UNLESS_IMMUTABLE(guard);
        // The run happens while the guard holds. The guard is released at the end of the block,
        // before the checks, which open the file again.
        result = RunCli(DbArgs(file));
    }
    EXPECT_EQ(result.exitStatus, QProcess::NormalExit);
    EXPECT_EQ(result.exitCode, 1);
    // The whole of stderr must match: the path, SQLite's own text and the trailing code, with
    // nothing else printed.
    EXPECT_EQ(result.err, QStringLiteral("访问数据库文件 '%1' 出错：attempt to write a readonly database (0x80004005)\n").arg(file));
    ExpectUntouched(before);
}

TEST_F(ReadOnlyTest, VenueInAReadOnlyDirectoryFailsClearlyAndStaysAsItWas)
{
    const QByteArray before = FileHash(file);
    CommandResult result;
    {
        Immutable guard(venueDir);
        SKIP_UNLESS_IMMUTABLE(guard);
        result = RunCli(DbArgs(file));
    }
    EXPECT_EQ(result.exitStatus, QProcess::NormalExit);
    EXPECT_EQ(result.exitCode, 1);
    // SQLite cannot make its journal beside the file: the message names the file.
    EXPECT_TRUE(result.err.startsWith(QStringLiteral("访问数据库文件 '%1' 出错：").arg(file))) << result.err.toStdString();
    EXPECT_TRUE(result.err.endsWith(QStringLiteral("(0x80004005)\n"))) << result.err.toStdString();
    ExpectUntouched(before);

    // Writable again, the same run goes through.
    EXPECT_EQ(RunCli(DbArgs(file)).exitCode, 0);
}

// With every path writable, the spoiled table gives the baseline that the next two tests change:
// the log is written in the run's working directory and named on stderr.
TEST_F(ReadOnlyTest, FailedOutletQueryWritesSqlErrorLogAndSaysWhereItIs)
{
    SpoilOutletTable();
    const QString work = dir.filePath(QStringLiteral("work"));
    ASSERT_TRUE(QDir().mkdir(work));
    // The log lands in the working directory, so each run gets its own empty directory to look
    // into.
    const CommandResult result = RunCli(DbArgs(file), work);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.contains(QStringLiteral("SQLError.log"))) << result.err.toStdString();
    QFile log(work + QStringLiteral("/SQLError.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The log holds exactly the failed statement with a CRLF ending, and nothing else.
    EXPECT_EQ(log.readAll(), QByteArray("Select * from PrintFoodSet where PFS_CangKuID>0\r\n"));
}

TEST_F(ReadOnlyTest, SqlErrorLogInAReadOnlyDirectoryIsSkippedWithoutHarm)
{
    SpoilOutletTable();
    const QString work = dir.filePath(QStringLiteral("work"));
    ASSERT_TRUE(QDir().mkdir(work));
    CommandResult result;
    {
        Immutable guard(work);
        SKIP_UNLESS_IMMUTABLE(guard);
        result = RunCli(DbArgs(file), work);
    }
    EXPECT_EQ(result.exitStatus, QProcess::NormalExit);
    EXPECT_EQ(result.exitCode, 1);
    // Nothing appears in the locked directory, not even an empty log, and the run still ends with
    // its normal failure code.
    EXPECT_TRUE(QDir(work).isEmpty());
    EXPECT_EQ(VenueLook(file).Count(QStringLiteral("CKY_YingYeXiaoShou")), 0);
}

TEST_F(ReadOnlyTest, ReadOnlySqlErrorLogKeepsItsEarlierText)
{
    SpoilOutletTable();
    const QString work = dir.filePath(QStringLiteral("work"));
    ASSERT_TRUE(QDir().mkdir(work));
    const QString logName = work + QStringLiteral("/SQLError.log");
    {
        QFile log(logName);
        ASSERT_TRUE(log.open(QIODevice::WriteOnly));
        // Text that must survive the run unchanged.
        log.write("earlier\r\n");
    }
    CommandResult result;
    {
        Immutable guard(logName);
        SKIP_UNLESS_IMMUTABLE(guard);
        result = RunCli(DbArgs(file), work);
    }
    EXPECT_EQ(result.exitStatus, QProcess::NormalExit);
    EXPECT_EQ(result.exitCode, 1);
    QFile log(logName);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll(), QByteArray("earlier\r\n"));
    // The refused write leaves no second log or temporary file beside the old one.
    EXPECT_EQ(QDir(work).entryList(QDir::Files | QDir::Hidden), QStringList{"SQLError.log"});
}

TEST(ReadOnlyLogTest, ReadOnlyLogDirectoryDropsLinesAndTheWriterGoesOn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The writer is expected to keep running below, so the termination flag is cleared before it
    // starts.
    AppState::SetTerminated(false);
    const QString dayFile = LogTest::DayFile(dir.path());
    {
        // The writer outlives the guard: it is made before the directory is locked and used again
        // after it is unlocked.
        TLogThread writer(dir.path());
        {
            Immutable guard(dir.path());
            SKIP_UNLESS_IMMUTABLE(guard);
            writer.Queue().Add("lost 1");
            writer.Queue().Add("lost 2");
            writer.Queue().Add("");  // taken only after both lines: the queue has one consumer
            // An empty queue means the empty entry has been taken. With one consumer, that happens
            // only after both lines were handled.
            ASSERT_TRUE(LogTest::WaitUntil([&] { return writer.Queue().Count() == 0; }, 3s));
            // Failed writes do not stop the writer thread.
            EXPECT_FALSE(writer.Finished());
            EXPECT_FALSE(QFile::exists(dayFile));
        }
        // The directory is writable again, so this line must reach the day file.
        writer.Queue().Add("kept");
        ASSERT_TRUE(LogTest::WaitUntil([&] { return QFile::exists(dayFile) && QFileInfo(dayFile).size() > 0; }, 3s));
    }
    // Read after the writer is destroyed at the end of the block, so every line it took is in the
    // file.
    const auto lines = LogTest::ParseLog(LogTest::ReadAll(dayFile));
    ASSERT_TRUE(lines.has_value());
    // Only the line added after the guard was lifted appears. The two lost lines are not held back
    // and written later.
    EXPECT_EQ(LogTest::Texts(*lines), QList<QByteArray>{"kept"});
}

TEST(ReadOnlyLogTest, ReadOnlyDayFileKeepsItsLinesAndTheWriterGoesOn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    AppState::SetTerminated(false);
    const QString dayFile = LogTest::DayFile(dir.path());
    // A line in the log's own form: timestamp, tab, text and CRLF.
    const QByteArray earlier("2024-01-15 09:30:00\tearlier\r\n");
    {
        QFile f(dayFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(earlier);
    }
    TLogThread writer(dir.path());
    {
        Immutable guard(dayFile);
        SKIP_UNLESS_IMMUTABLE(guard);
        writer.Queue().Add("lost");
        writer.Queue().Add("");
        ASSERT_TRUE(LogTest::WaitUntil([&] { return writer.Queue().Count() == 0; }, 3s));
        EXPECT_FALSE(writer.Finished());
        // The refused append leaves the file byte for byte as it was.
        EXPECT_EQ(LogTest::ReadAll(dayFile), earlier);
    }
    writer.Queue().Add("kept");
    // Growth past the earlier size shows that the new line was appended rather than written over
    // the old text.
    ASSERT_TRUE(LogTest::WaitUntil([&] { return QFileInfo(dayFile).size() > earlier.size(); }, 3s));
    EXPECT_TRUE(LogTest::ReadAll(dayFile).endsWith("\tkept\r\n"));
}

}
