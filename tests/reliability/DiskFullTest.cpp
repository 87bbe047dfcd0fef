// Writes that fail part-way because the disk is full, simulated with a file-size limit (RLIMIT_FSIZE,
// SIGXFSZ ignored, so that a write beyond it fails with EFBIG as one on a full disk fails with
// ENOSPC): a run ends with a clear error and the provider's code, the venue stays whole with none of
// the day's documents, and the next run on room enough writes them all. The log writer drops the
// lines it cannot write, whole, and goes on. scripts/trial-disk-full repeats the run's case on a
// real full file system.
#include "reliability/ReliabilitySupport.h"

#include "base/Terminated.h"
#include "log/LogTestSupport.h"
#include "log/uSafeObjLog.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>

using namespace Reliability;
using namespace std::chrono_literals;

namespace {

const QStringList kVenue{"--seed", "3", "--outlets", "6", "--items", "600", "--lines", "12000", "--other-days", "1", "--stored", "300"};

// The headless command under a limit on the size of every file it writes, in KiB.
CommandResult RunCliWithFileSizeLimit(const QString &file, qint64 limitKiB)
{
    const QString script = QStringLiteral("trap '' XFSZ; ulimit -f %1; exec \"$0\" \"$@\"").arg(limitKiB);
    return RunCli({QStringLiteral("--db"), file, QStringLiteral("--date"), QStringLiteral("2024-01-15")}, QString(),
                  {QStringLiteral("bash"), QStringLiteral("-c"), script});
}

TEST(DiskFullTest, ARunThatRunsOutOfRoomLeavesTheVenueWholeAndTheNextRunWritesEverything)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pristine = dir.filePath(QStringLiteral("pristine.db"));
    MakeVenue(pristine, kVenue);
    const QString reference = dir.filePath(QStringLiteral("reference.db"));
    ASSERT_TRUE(QFile::copy(pristine, reference));
    ASSERT_EQ(RunCli(DbArgs(reference)).exitCode, 0);
    const QStringList documents = VenueLook(reference).Documents();
    ASSERT_GT(documents.size(), 100);

    // Room for the venue and less than its run adds: the run fails where it first needs more, in
    // its journal or in the file, early or late.
    const qint64 venueKiB = QFileInfo(pristine).size() / 1024;
    const qint64 growthKiB = QFileInfo(reference).size() / 1024 - venueKiB;
    ASSERT_GT(growthKiB, 12);
    for (const qint64 spareKiB : {qint64(4), growthKiB / 3, growthKiB * 2 / 3}) {
        SCOPED_TRACE(spareKiB);
        const QString file = dir.filePath(QStringLiteral("venue-%1.db").arg(spareKiB));
        ASSERT_TRUE(QFile::copy(pristine, file));
        const CommandResult full = RunCliWithFileSizeLimit(file, venueKiB + spareKiB);
        EXPECT_EQ(full.exitCode, 1) << full.err.toStdString();
        EXPECT_TRUE(full.err.contains(QStringLiteral("(0x80004005)"))) << full.err.toStdString();
        EXPECT_TRUE(full.err.contains(QStringLiteral("full"), Qt::CaseInsensitive) || full.err.contains(QStringLiteral("I/O"), Qt::CaseInsensitive))
            << full.err.toStdString();
        {
            VenueLook look(file);
            EXPECT_EQ(look.IntegrityCheck(), QStringLiteral("ok"));
            EXPECT_EQ(look.Count(QStringLiteral("CKY_YingYeXiaoShou")), 0);
            EXPECT_EQ(look.Count(QStringLiteral("CKY_YingYeXiaoShouMingXi")), 0);
        }

        const CommandResult next = RunCli(DbArgs(file));
        EXPECT_EQ(next.exitCode, 0) << next.err.toStdString();
        EXPECT_EQ(VenueLook(file).Documents(), documents);
    }
}

// Lowers this process's file-size limit (and ignores the signal a write beyond it raises) until
// destruction.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = m_saved;
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_previousHandler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_saved{};
    void (*m_previousHandler)(int) = nullptr;
};

TEST(DiskFullTest, TheLogWriterDropsWholeLinesOnAFullDiskAndGoesOn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    AppState::SetTerminated(false);
    const QString dayFile = LogTest::DayFile(dir.path());
    TLogThread writer(dir.path());
    writer.Queue().Add("first");
    ASSERT_TRUE(LogTest::WaitUntil([&] { return QFileInfo(dayFile).size() > 0; }, 3s));
    const qint64 before = QFileInfo(dayFile).size();
    {
        // Room for a few more bytes than the file has: the next line fits only in part.
        FileSizeLimit limit(rlim_t(before + 10));
        writer.Queue().Add(QByteArray(200, 'x'));
        writer.Queue().Add("also lost");
        writer.Queue().Add(""); // taken only after both lines: the queue has one consumer
        ASSERT_TRUE(LogTest::WaitUntil([&] { return writer.Queue().Count() == 0; }, 3s));
        std::this_thread::sleep_for(200ms); // the empty line's append, which may come after the take
        EXPECT_FALSE(writer.Finished());
    }
    writer.Queue().Add("kept");
    ASSERT_TRUE(LogTest::WaitUntil([&] { return LogTest::ReadAll(dayFile).endsWith("\tkept\r\n"); }, 3s));
    // Nothing of the lost lines is left, not even a part: the file is still made of whole lines.
    const auto lines = LogTest::ParseLog(LogTest::ReadAll(dayFile));
    ASSERT_TRUE(lines.has_value()) << LogTest::ReadAll(dayFile).toStdString();
    EXPECT_EQ(LogTest::Texts(*lines), (QList<QByteArray>{"first", "kept"}));
}

} // namespace
