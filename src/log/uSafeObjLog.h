#pragma once
// The background log writer: a lock-guarded queue of text lines and one process-wide thread that
// appends each line, behind a time stamp, to a daily file beside the executable and passes the
// written line to a registered receiver on the window's thread.
#include "base/ExecutableDirectory.h"
#include "base/Terminated.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class QObject;

// A first-in, first-out list of lines that any thread may add to and take from.
class TSafeStrings {
public:
    TSafeStrings() = default;
    TSafeStrings(const TSafeStrings &) = delete;
    TSafeStrings &operator=(const TSafeStrings &) = delete;
    virtual ~TSafeStrings() = default;

    // The oldest line, removed from the list; the empty text when the list is empty.
    QByteArray PopFirst();
    void Add(const QByteArray &line);
    int Count() const;

private:
    mutable std::mutex m_lock;
    std::deque<QByteArray> m_lines;
};

// The receiver of every written log line. The handler runs on the thread of the window object
// while the log writer waits for it to return. It gets exactly the bytes written to the file,
// time stamp, tab and CR LF included; `line.size()` does not count the terminating zero byte,
// which follows at `line.constData()[line.size()]` as QByteArray guarantees. The bytes are
// valid only during the call.
class TLogNotifyWnd {
public:
    using THandler = std::function<void(const QByteArray &line)>;

    // Replaces any earlier receiver. Clear it before the window object is destroyed.
    void Set(QObject *window, THandler handler);
    void Clear();
    bool IsSet() const;

    // Runs the receiver's handler on its window's thread and blocks until it has run, or until
    // the call was discarded (the window destroyed first). Returns whether it was delivered.
    // Must not be called on the window's own thread.
    bool Send(const QByteArray &line) const;

private:
    struct TReceiver {
        QObject *window;
        THandler handler;
    };
    std::shared_ptr<const TReceiver> Current() const;

    mutable std::mutex m_lock;
    std::shared_ptr<const TReceiver> m_receiver;
};

// The log writer. Construction starts its thread; the thread ends by itself once the stop flag or
// the application's terminated flag is seen. Destruction requests the stop and waits for the end.
class TLogThread {
public:
    // directory: where the daily files go, without a trailing separator.
    explicit TLogThread(QString directory = ExecutableDirectory());
    TLogThread(const TLogThread &) = delete;
    TLogThread &operator=(const TLogThread &) = delete;
    virtual ~TLogThread();

    TSafeStrings &Queue() { return m_queue; }
    const QString &Directory() const { return m_directory; }

    // Sets the stop flag; the loop sees it at its next turn.
    void Terminate() { m_stop.store(true); }
    // Whether the loop has ended.
    bool Finished() const;
    // Blocks until the loop has ended and joins the thread, meanwhile delivering the notifications
    // that the writer sends to objects of the calling thread, so that a writer waiting on one of
    // them can finish. Returns at once when the loop has already ended.
    void WaitFor();

private:
    void Execute();
    QString DailyFileName() const;
    static void AppendLine(const QString &fileName, bool exists, const QByteArray &line) noexcept;

    TSafeStrings m_queue;
    const QString m_directory;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_endLock;
    std::condition_variable m_ended;
    bool m_finished = false;
    // Last, so that the thread starts only once everything it uses exists.
    std::thread m_thread;
};

// The one log writer of the process, made by StartLogThread and released by FinishLogThread.
extern TLogThread *LogThread;
// The receiver of written lines; none unless something registers one.
extern TLogNotifyWnd LogNotifyWnd;

// Start of the log unit: makes and starts the writer unless one exists.
void StartLogThread();
// Finish of the log unit, on the window's thread: stops a writer that still runs, waits for its end
// while delivering its notifications, and releases it.
void FinishLogThread();

// The log unit's start and finish tied to a scope: the writer runs while the guard lives, and
// every way out of the scope finishes it.
class TLogThreadScope {
public:
    TLogThreadScope() { StartLogThread(); }
    ~TLogThreadScope() { FinishLogThread(); }
    TLogThreadScope(const TLogThreadScope &) = delete;
    TLogThreadScope &operator=(const TLogThreadScope &) = delete;
};
