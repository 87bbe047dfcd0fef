/*
 * Runs a TLogThread writer against a temporary directory and checks what it writes, what it drops
 * and how it stops, using the file it leaves and the calls made to a receiver. Each test builds
 * its writer with StartIn, or assigns the global LogThread for the shutdown tests. It then adds
 * lines to the writer's queue and polls the day's file with ParseLog until enough whole lines are
 * there. A receiver is registered through LogNotifyWnd before the writer starts. Its calls are
 * handled only while this thread processes events, which is why some waits pass Events::Deliver
 * and others do not. SetUp and TearDown reset the terminated flag and the receiver, so no test
 * inherits another's.
 */
#include "log/uSafeObjLog.h"

#include "LogTestSupport.h"
#include "base/Exception.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QObject>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

using namespace std::chrono_literals;
using LogTest::DayFile;
using LogTest::Events;
using LogTest::ParseLog;
using LogTest::ReadAll;
using LogTest::Texts;
using LogTest::WaitUntil;

namespace {

// What a receiver on the test's (main) thread was handed.
struct TReceived {
    // Guards both fields, which the handler fills while the test reads them through Count.
    std::mutex lock;
    QList<QByteArray> lines;   // each with the byte that follows it, the terminating zero
    // Starts true and is ANDed with each call's check, so a single call handled on another thread
    // leaves it false for good.
    bool onReceiverThread = true;

    int Count()
    {
        std::lock_guard<std::mutex> guard(lock);
        return static_cast<int>(lines.size());
    }
};

class LogWriterTest : public ::testing::Test {
protected:
    // Clears the terminated flag and any receiver an earlier test left set, so a writer started
    // here neither ends at once nor notifies a window that is gone.
    void SetUp() override
    {
        ASSERT_TRUE(m_temp.isValid());
        AppState::SetTerminated(false);
        LogNotifyWnd.Clear();
    }

    // Destroys the fixture's writer, then finishes any writer held in the global LogThread, and
    // only then clears the receiver and the flag.
    void TearDown() override
    {
        m_writer.reset();
        FinishLogThread();
        LogNotifyWnd.Clear();
        AppState::SetTerminated(false);
    }

    QString Dir() const { return m_temp.path(); }

    // Replaces any writer made earlier in the same test; the returned reference lives until the
    // next StartIn or TearDown.
    TLogThread &StartIn(const QString &directory)
    {
        m_writer = std::make_unique<TLogThread>(directory);
        return *m_writer;
    }

    void ReceiveInto(QObject &window, TReceived &received)
    {
        LogNotifyWnd.Set(&window, [&window, &received](const QByteArray &line) {
            std::lock_guard<std::mutex> guard(received.lock);
            received.lines.append(QByteArray(line.constData(), line.size() + 1));
            received.onReceiverThread = received.onReceiverThread && QThread::currentThread() == window.thread();
        });
    }

    // Missing or empty content parses to an empty list, and a half-written last line parses to
    // nullopt, so both read as not ready yet instead of failing the wait.
    bool FileHasLines(const QString &fileName, int count)
    {
        const auto lines = ParseLog(ReadAll(fileName));
        return lines && lines->size() >= count;
    }

    QTemporaryDir m_temp;
    std::unique_ptr<TLogThread> m_writer;
};

TEST_F(LogWriterTest, IdleWriterCreatesNoFileAndEndsSoonAfterTheMessageLoop)
{
    TLogThread &writer = StartIn(Dir());
    // A quarter second with nothing queued: the writer must still be running.
    std::this_thread::sleep_for(250ms);
    EXPECT_FALSE(writer.Finished());

    // The end is the event waited for; how soon it comes is the writer's idle pause, not a
    // bound that a busy machine could overrun.
    AppState::SetTerminated(true);
    ASSERT_TRUE(WaitUntil([&] { return writer.Finished(); }, 10s));
    // Nothing was queued, so the directory must still be empty, hidden entries included.
    EXPECT_TRUE(QDir(Dir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

TEST_F(LogWriterTest, StopRequestEndsTheWriter)
{
    TLogThread &writer = StartIn(Dir());
    writer.Terminate();
    EXPECT_TRUE(WaitUntil([&] { return writer.Finished(); }, 1s));
}

TEST_F(LogWriterTest, WritesQueuedLinesInOrderBehindStampsWithCrLf)
{
    // A tab inside the text and bytes outside ASCII must both come back unchanged after the stamp.
    const QList<QByteArray> queued = {"first", "second\twith a tab", QByteArray("\xe7\xac\xac\xe4\xb8\x89")};
    TLogThread &writer = StartIn(Dir());
    for (const QByteArray &line : queued)
        writer.Queue().Add(line);

    const QString fileName = DayFile(Dir());
    ASSERT_TRUE(WaitUntil([&] { return FileHasLines(fileName, 3); }, 3s)) << ReadAll(fileName).constData();
    const auto lines = ParseLog(ReadAll(fileName));
    ASSERT_TRUE(lines);
    EXPECT_EQ(Texts(*lines), queued);
    // The stamp's date must equal the file's base name, so the file is named for the day its lines
    // were stamped.
    EXPECT_EQ(lines->first().date, QFileInfo(fileName).completeBaseName());
    // Three lines, one file: the writer opened no second or temporary file.
    EXPECT_EQ(QDir(Dir()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(LogWriterTest, AppendsToTheDaysFileLeftByAnEarlierRun)
{
    const QString fileName = DayFile(Dir());
    // A complete line in the parsed format, so the file still parses once the writer appends to
    // it.
    const QByteArray earlier = "2000-01-01 00:00:00\tfrom before\r\n";
    {
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(earlier);
    }
    TLogThread &writer = StartIn(Dir());
    writer.Queue().Add("later");

    ASSERT_TRUE(WaitUntil([&] { return FileHasLines(fileName, 2); }, 3s));
    const QByteArray content = ReadAll(fileName);
    // The writer appended instead of truncating: the earlier bytes still lead the file.
    EXPECT_TRUE(content.startsWith(earlier)) << content.constData();
    EXPECT_EQ(Texts(*ParseLog(content)), (QList<QByteArray>{"from before", "later"}));
}

TEST_F(LogWriterTest, EmptyLineIsTakenAndNeverWritten)
{
    TLogThread &writer = StartIn(Dir());
    writer.Queue().Add("");
    // The empty line leaves the queue; the pause then gives the writer time to have created the
    // file, had it written anything.
    ASSERT_TRUE(WaitUntil([&] { return writer.Queue().Count() == 0; }, 1s));
    std::this_thread::sleep_for(150ms);
    const QString fileName = DayFile(Dir());
    EXPECT_FALSE(QFile::exists(fileName));

    // A later line still gets through, and the file holds only that line.
    writer.Queue().Add("after");
    ASSERT_TRUE(WaitUntil([&] { return FileHasLines(fileName, 1); }, 3s));
    EXPECT_EQ(Texts(*ParseLog(ReadAll(fileName))), QList<QByteArray>{"after"});
}

// Permission bits do not stop root, so the failing opens come from the shape of the path.
TEST_F(LogWriterTest, DirectoryThatIsAFileDropsEveryLineAndTheWriterGoesOn)
{
    const QString notADirectory = Dir() + QStringLiteral("/plain-file");
    {
        QFile file(notADirectory);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Every open of the day's file fails, because its directory part is a regular file.
    TLogThread &writer = StartIn(notADirectory);
    for (const char *line : {"lost 1", "lost 2", "lost 3"})
        writer.Queue().Add(line);

    ASSERT_TRUE(WaitUntil([&] { return writer.Queue().Count() == 0; }, 2s));
    std::this_thread::sleep_for(150ms);
    // Three dropped lines have not ended the writer, and nothing was written into the plain file.
    EXPECT_FALSE(writer.Finished());
    EXPECT_EQ(QFileInfo(notADirectory).size(), 0);
}

TEST_F(LogWriterTest, DirectoryBearingTheFilesNameDropsLinesUntilItIsGone)
{
    const QString fileName = DayFile(Dir());
    // A directory occupies the day's file name, so opening that name for writing fails.
    ASSERT_TRUE(QDir().mkdir(fileName));
    TLogThread &writer = StartIn(Dir());
    writer.Queue().Add("lost 1");
    writer.Queue().Add("lost 2");
    // Taken only once both lines are through: the queue has a single consumer.
    writer.Queue().Add("");
    ASSERT_TRUE(WaitUntil([&] { return writer.Queue().Count() == 0; }, 2s));
    EXPECT_FALSE(writer.Finished());
    EXPECT_TRUE(QDir(fileName).isEmpty());

    // Once the name is free, the next line is written and the dropped ones do not reappear.
    ASSERT_TRUE(QDir().rmdir(fileName));
    writer.Queue().Add("kept");
    ASSERT_TRUE(WaitUntil([&] { return FileHasLines(fileName, 1); }, 3s));
    EXPECT_EQ(Texts(*ParseLog(ReadAll(fileName))), QList<QByteArray>{"kept"});
}

TEST_F(LogWriterTest, ReceiverGetsTheWrittenBytesAndAZeroOnItsOwnThread)
{
    QObject window;
    TReceived received;
    ReceiveInto(window, received);
    TLogThread &writer = StartIn(Dir());
    writer.Queue().Add("notify me");

    // Events::Deliver lets the notification posted to this thread be handled during the wait.
    ASSERT_TRUE(WaitUntil([&] { return received.Count() == 1; }, 3s, Events::Deliver));
    const QByteArray written = ReadAll(DayFile(Dir()));
    ASSERT_TRUE(written.endsWith("\tnotify me\r\n")) << written.constData();
    std::lock_guard<std::mutex> guard(received.lock);
    // The file holds only this line, so the notification carried exactly the bytes written, plus
    // the terminating zero.
    EXPECT_EQ(received.lines.first(), written + '\0');
    EXPECT_EQ(received.lines.first().back(), '\0');
    EXPECT_TRUE(received.onReceiverThread);
}

// The writer waits for each notification before it takes the next line.
TEST_F(LogWriterTest, WriterWaitsUntilTheReceiverHasHandledTheLine)
{
    QObject window;
    TReceived received;
    ReceiveInto(window, received);
    TLogThread &writer = StartIn(Dir());
    writer.Queue().Add("one");
    writer.Queue().Add("two");

    const QString fileName = DayFile(Dir());
    // The first line is written, but its notification cannot be handled, because this wait
    // processes no events.
    ASSERT_TRUE(WaitUntil([&] { return FileHasLines(fileName, 1); }, 3s));
    std::this_thread::sleep_for(300ms);
    // After 300 ms the writer is still blocked: one line in the file, the second still queued, no
    // call handled.
    EXPECT_EQ(ParseLog(ReadAll(fileName))->size(), 1);
    EXPECT_EQ(writer.Queue().Count(), 1);
    EXPECT_EQ(received.Count(), 0);

    // Processing events releases the writer, which then writes the second line and notifies it.
    ASSERT_TRUE(WaitUntil([&] { return received.Count() == 2; }, 3s, Events::Deliver));
    EXPECT_EQ(Texts(*ParseLog(ReadAll(fileName))), (QList<QByteArray>{"one", "two"}));
}

TEST_F(LogWriterTest, FailingReceiverCostsOnlyItsNotification)
{
    QObject window;
    std::atomic<int> calls{0};
    // Throws on every call, so both notifications fail.
    LogNotifyWnd.Set(&window, [&calls](const QByteArray &) {
        ++calls;
        throw std::runtime_error("receiver failed");
    });
    TLogThread &writer = StartIn(Dir());
    writer.Queue().Add("one");
    writer.Queue().Add("two");

    const QString fileName = DayFile(Dir());
    ASSERT_TRUE(WaitUntil([&] { return calls.load() == 2; }, 3s, Events::Deliver));
    // Both lines were written, and the writer outlived both exceptions.
    ASSERT_TRUE(WaitUntil([&] { return FileHasLines(fileName, 2); }, 1s));
    EXPECT_FALSE(writer.Finished());
}

// A receiver destroyed while a line waits for it must not leave the writer hanging.
TEST_F(LogWriterTest, DestroyedReceiverReleasesAWaitingWriter)
{
    auto window = std::make_unique<QObject>();
    TReceived received;
    ReceiveInto(*window, received);
    TLogThread &writer = StartIn(Dir());
    writer.Queue().Add("pending");

    const QString fileName = DayFile(Dir());
    ASSERT_TRUE(WaitUntil([&] { return FileHasLines(fileName, 1); }, 3s));
    // The receiver is cleared and its window destroyed while the writer waits on the first line's
    // notification, which is never handled.
    LogNotifyWnd.Clear();
    window.reset();

    writer.Queue().Add("next");
    EXPECT_TRUE(WaitUntil([&] { return FileHasLines(fileName, 2); }, 3s));
    EXPECT_EQ(received.Count(), 0);
}

TEST_F(LogWriterTest, ShutdownCompletesWhileTheWriterWaitsOnTheMainThread)
{
    QObject window;
    TReceived received;
    ReceiveInto(window, received);
    // Assigned to the global because FinishLogThread works on LogThread; no events are processed
    // from here until shutdown.
    LogThread = new TLogThread(Dir());
    LogThread->Queue().Add("in flight");

    ASSERT_TRUE(WaitUntil([&] { return FileHasLines(DayFile(Dir()), 1); }, 3s));
    // Gives the writer time to post its notification before the check that nothing has handled it
    // yet.
    std::this_thread::sleep_for(50ms);
    ASSERT_EQ(received.Count(), 0);

    // Shutdown returns only once the writer has ended, and the writer ends only once its
    // notification has been delivered here: so a return with the line received is the proof
    // that shutdown delivered it instead of waiting for a main loop that is not running.
    FinishLogThread();
    EXPECT_EQ(LogThread, nullptr);
    EXPECT_EQ(received.Count(), 1);
}

TEST_F(LogWriterTest, ShutdownReturnsAtOnceForAWriterThatEndedByItself)
{
    LogThread = new TLogThread(Dir());
    AppState::SetTerminated(true);
    ASSERT_TRUE(WaitUntil([&] { return LogThread->Finished(); }, 1s));

    // Shutdown waits by delivering this thread's queued calls until the writer ends. With
    // nothing to wait for it delivers none: a call queued beforehand is still pending after.
    QObject receiver;
    bool delivered = false;
    // Queued to this thread, so only event processing can run it.
    QMetaObject::invokeMethod(&receiver, [&delivered] { delivered = true; }, Qt::QueuedConnection);
    FinishLogThread();
    EXPECT_FALSE(delivered);
    EXPECT_EQ(LogThread, nullptr);
    // The queued call was still pending and runs now.
    QCoreApplication::sendPostedEvents(&receiver, QEvent::MetaCall);
    EXPECT_TRUE(delivered);
    // With LogThread already null, this call returns, as it also must in TearDown.
    FinishLogThread();
}

TEST_F(LogWriterTest, UnitStartMakesOneWriterBesideTheExecutable)
{
    // Started by the unit's own start, in the executable's directory rather than the fixture's
    // temporary one.
    StartLogThread();
    TLogThread *first = LogThread;
    ASSERT_NE(first, nullptr);
    StartLogThread();
    // A second start keeps the first writer instead of making another.
    EXPECT_EQ(LogThread, first);
    EXPECT_EQ(first->Directory(), QCoreApplication::applicationDirPath());
    EXPECT_FALSE(first->Finished());
    FinishLogThread();
    EXPECT_EQ(LogThread, nullptr);
}

// A plain test on a local TLogNotifyWnd, so the global receiver is untouched.
TEST(LogNotifyWnd, RefusesAReceiverWithoutWindowOrHandler)
{
    QObject window;
    TLogNotifyWnd receiver;
    EXPECT_THROW(receiver.Set(nullptr, [](const QByteArray &) {}), Exception);
    EXPECT_THROW(receiver.Set(&window, nullptr), Exception);
    EXPECT_FALSE(receiver.IsSet());
    EXPECT_FALSE(receiver.Send("no receiver"));
}

} // namespace
