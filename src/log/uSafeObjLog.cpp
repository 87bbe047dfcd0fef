#include "log/uSafeObjLog.h"

#include "base/FloatingPointMode.h"
#include "base/Exception.h"
#include "datetime/Clock.h"
#include "datetime/Formatter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QMetaObject>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <utility>

using namespace std::chrono_literals;

TLogThread *LogThread = nullptr;
TLogNotifyWnd LogNotifyWnd;

namespace {

constexpr auto IdleSleep = 100ms;
const char *const DayPattern = "yyyy-mm-dd";
const char *const StampPattern = "yyyy-mm-dd hh:MM:ss\t";

// An open file descriptor, closed on every way out of the scope that holds it.
class TFileHandle {
public:
    explicit TFileHandle(int descriptor) : m_descriptor(descriptor) {}
    TFileHandle(const TFileHandle &) = delete;
    TFileHandle &operator=(const TFileHandle &) = delete;
    ~TFileHandle()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    bool IsOpen() const { return m_descriptor >= 0; }
    int Get() const { return m_descriptor; }

private:
    int m_descriptor;
};

// One notification on its way to the receiver's thread. The writer waits on `delivered`; the
// line is handed over under `lock` so that the hand-over does not rest on the event queue's own
// synchronisation alone.
struct TDelivery {
    std::mutex lock;
    std::condition_variable delivered;
    bool done = false;
    bool handled = false;
    QByteArray line;
};

// Owned only by the queued call: it dies when the call has run or when the event queue discards
// the call unrun (its window destroyed, the posting refused), and either way it releases the
// writer.
class TDeliveryCompletion {
public:
    explicit TDeliveryCompletion(std::shared_ptr<TDelivery> delivery) : m_delivery(std::move(delivery)) {}
    TDeliveryCompletion(const TDeliveryCompletion &) = delete;
    TDeliveryCompletion &operator=(const TDeliveryCompletion &) = delete;
    ~TDeliveryCompletion()
    {
        {
            std::lock_guard<std::mutex> guard(m_delivery->lock);
            m_delivery->done = true;
        }
        m_delivery->delivered.notify_all();
    }

private:
    std::shared_ptr<TDelivery> m_delivery;
};

} // namespace

// ---- TSafeStrings ----

QByteArray TSafeStrings::PopFirst()
{
    QByteArray result;
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_lines.empty()) {
        result = std::move(m_lines.front());
        m_lines.pop_front();
    }
    return result;
}

void TSafeStrings::Add(const QByteArray &line)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_lines.push_back(line);
}

int TSafeStrings::Count() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return static_cast<int>(m_lines.size());
}

// ---- TLogNotifyWnd ----

void TLogNotifyWnd::Set(QObject *window, THandler handler)
{
    if (!window || !handler)
        throw Exception(QStringLiteral("日志接收者需要窗口对象和处理函数"));
    auto receiver = std::make_shared<const TReceiver>(TReceiver{window, std::move(handler)});
    std::lock_guard<std::mutex> guard(m_lock);
    m_receiver = std::move(receiver);
}

void TLogNotifyWnd::Clear()
{
    std::shared_ptr<const TReceiver> released;
    std::lock_guard<std::mutex> guard(m_lock);
    released = std::move(m_receiver);
}

bool TLogNotifyWnd::IsSet() const { return Current() != nullptr; }

std::shared_ptr<const TLogNotifyWnd::TReceiver> TLogNotifyWnd::Current() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_receiver;
}

bool TLogNotifyWnd::Send(const QByteArray &line) const
{
    const std::shared_ptr<const TReceiver> receiver = Current();
    if (!receiver)
        return false;

    auto delivery = std::make_shared<TDelivery>();
    {
        std::lock_guard<std::mutex> guard(delivery->lock);
        delivery->line = line;
    }
    auto completion = std::make_shared<TDeliveryCompletion>(delivery);
    // A queued call with a completion of our own rather than Qt's blocking connection: the wait
    // below is then visible to thread checkers, and a call the queue discards unrun still
    // releases the writer.
    QMetaObject::invokeMethod(
        receiver->window,
        [receiver, delivery, completion]() {
            std::lock_guard<std::mutex> guard(delivery->lock);
            try {
                receiver->handler(delivery->line);
                delivery->handled = true;
            } catch (...) {
                // A failing receiver costs its notification, nothing more.
            }
        },
        Qt::QueuedConnection);
    completion.reset();

    std::unique_lock<std::mutex> lock(delivery->lock);
    delivery->delivered.wait(lock, [&delivery] { return delivery->done; });
    return delivery->handled;
}

// ---- TLogThread ----

TLogThread::TLogThread(QString directory) : m_directory(std::move(directory))
{
    m_thread = std::thread([this] { Execute(); });
}

// The object outlives its thread: the body only marks itself finished when its loop ends, and
// the object is destroyed by its owner after the join. A stop request or wait after the loop
// has ended therefore touches a live object whose thread is gone, never freed memory.
TLogThread::~TLogThread()
{
    Terminate();
    WaitFor();
}

bool TLogThread::Finished() const
{
    std::lock_guard<std::mutex> guard(m_endLock);
    return m_finished;
}

void TLogThread::WaitFor()
{
    std::unique_lock<std::mutex> lock(m_endLock);
    while (!m_finished) {
        lock.unlock();
        // Only the queued calls, so that shutdown does not re-enter arbitrary handlers.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        lock.lock();
        m_ended.wait_for(lock, 10ms, [this] { return m_finished; });
    }
    lock.unlock();
    if (m_thread.joinable())
        m_thread.join();
}

QString TLogThread::DailyFileName() const
{
    return m_directory + QLatin1Char('/') + QFile::decodeName(FormatDateTime(DayPattern, Today()))
        + QStringLiteral(".txt");
}

void TLogThread::Execute()
{
    try {
        EnsureFloatingPointMode();
        while (!m_stop.load() && !AppState::Terminated()) {
            const QByteArray line = m_queue.PopFirst();
            if (line.isEmpty()) {
                std::this_thread::sleep_for(IdleSleep);
                continue;
            }
            const QString fileName = DailyFileName();
            struct stat status {};
            const bool exists = ::stat(QFile::encodeName(fileName).constData(), &status) == 0
                && S_ISREG(status.st_mode);
            AppendLine(fileName, exists, line);
        }
    } catch (...) {
        // An error outside the guarded append ends the writer silently.
    }
    {
        std::lock_guard<std::mutex> guard(m_endLock);
        m_finished = true;
    }
    m_ended.notify_all();
}

// Every failure here drops the line: the log must never stop the program or report itself.
void TLogThread::AppendLine(const QString &fileName, bool exists, const QByteArray &line) noexcept
{
    try {
        const QByteArray path = QFile::encodeName(fileName);
        // O_APPEND puts every write at the end of the file, also when another process appends.
        // A file created by someone else between the test and the open is appended to, never
        // emptied.
        const int flags = exists ? (O_WRONLY | O_APPEND | O_CLOEXEC)
                                 : (O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC);
        TFileHandle file(::open(path.constData(), flags, 0666));
        if (!file.IsOpen())
            return;
        const QByteArray text = FormatDateTime(StampPattern, Now()) + line + "\r\n";
        struct stat before {};
        if (::fstat(file.Get(), &before) != 0)
            return;
        const ssize_t written = ::write(file.Get(), text.constData(), static_cast<size_t>(text.size()));
        if (written != static_cast<ssize_t>(text.size())) {
            // A full disk takes part of a line: the part goes again, so that the file stays made
            // of whole lines and the line counts as dropped.
            if (written > 0) {
                const int truncated = ::ftruncate(file.Get(), before.st_size);
                static_cast<void>(truncated); // nothing more can be done about a failure here
            }
            return;
        }
        LogNotifyWnd.Send(text);
    } catch (...) {
    }
}

// ---- unit start and finish ----

void StartLogThread()
{
    if (!LogThread)
        LogThread = new TLogThread();
}

void FinishLogThread()
{
    TLogThread *writer = std::exchange(LogThread, nullptr);
    delete writer;
}
