// A run killed at any moment leaves an intact database holding all of the day's documents or
// none of them, and the next run completes. The long trial on a large venue is scripts/trial-crash;
// this is its short form on a medium venue.
#include "reliability/ReliabilitySupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <random>

using namespace Reliability;

namespace {

const QStringList kMediumVenue{"--seed", "7", "--outlets", "8", "--items", "300", "--lines", "20000",
                               "--other-days", "1", "--stored", "2000"};

TEST(CrashTest, KilledRunLeavesAllOrNothingAndTheNextRunCompletes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pristine = dir.filePath(QStringLiteral("pristine.db"));
    MakeVenue(pristine, kMediumVenue);
    if (HasFatalFailure())
        return;

    // The documents of an undisturbed run, and how long it takes.
    const QString reference = dir.filePath(QStringLiteral("reference.db"));
    ASSERT_TRUE(QFile::copy(pristine, reference));
    const CommandResult clean = RunCli(DbArgs(reference));
    ASSERT_EQ(clean.exitCode, 0) << clean.err.toStdString();
    const QStringList expected = VenueLook(reference).Documents();
    ASSERT_GT(expected.size(), 100);

    std::mt19937 random(20240115);
    const int kills = 6;
    int killedWithNone = 0;
    int killedWithAll = 0;
    for (int trial = 0; trial < kills; ++trial) {
        SCOPED_TRACE(trial);
        const QString file = dir.filePath(QStringLiteral("trial-%1.db").arg(trial));
        ASSERT_TRUE(QFile::copy(pristine, file));

        // Spread over the whole run, and a little beyond it so that the very end is hit too.
        const int delayMs = int(random() % quint32(clean.elapsedMs + clean.elapsedMs / 4 + 1));
        QProcess process;
        process.start(CliPath(), DbArgs(file));
        ASSERT_TRUE(process.waitForStarted());
        QThread::msleep(delayMs);
        ::kill(pid_t(process.processId()), SIGKILL);
        process.waitForFinished(30000);

        {
            VenueLook look(file);
            EXPECT_EQ(look.IntegrityCheck(), QStringLiteral("ok"));
            const QStringList left = look.Documents();
            EXPECT_TRUE(left.isEmpty() || left == expected) << left.size() << " rows left after a kill at " << delayMs << " ms";
            (left.isEmpty() ? killedWithNone : killedWithAll)++;
        }

        const CommandResult next = RunCli(DbArgs(file));
        EXPECT_EQ(next.exitCode, 0) << next.err.toStdString();
        EXPECT_TRUE(next.err.isEmpty() || next.err.trimmed() == kDocumentsExist) << next.err.toStdString();
        VenueLook look(file);
        EXPECT_EQ(look.Documents(), expected);
        EXPECT_EQ(look.IntegrityCheck(), QStringLiteral("ok"));
    }
    RecordProperty("killedWithNone", killedWithNone);
    RecordProperty("killedWithAll", killedWithAll);
}

}
