#include "data/sqlserver/OdbcWatchdog.h"

#include <sql.h>
#include <sqlext.h>

TOdbcWatchdog::TOdbcWatchdog() : m_thread([this] { Run(); }) {}

TOdbcWatchdog::~TOdbcWatchdog()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

uint64_t TOdbcWatchdog::Arm(void *statementHandle, int seconds)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_watch;
    m_statement = seconds > 0 ? statementHandle : nullptr;
    m_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    m_changed.notify_all();
    return m_watch;
}

bool TOdbcWatchdog::Disarm(uint64_t watch)
{
    // The cancel runs under the lock: once this returns, the watchdog no longer touches the handle.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (watch == m_watch)
        m_statement = nullptr;
    return m_firedWatch == watch;
}

bool TOdbcWatchdog::Fired(uint64_t watch) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_firedWatch == watch;
}

void TOdbcWatchdog::Run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stopping) {
        if (!m_statement) {
            m_changed.wait(lock);
            continue;
        }
        const uint64_t watch = m_watch;
        if (m_changed.wait_until(lock, m_deadline, [&] { return m_stopping || !m_statement || m_watch != watch; }))
            continue;
        // Time is up and the statement still runs: FreeTDS sends the server a cancel, and the
        // call that waits for the server returns once the server has acknowledged it.
        SQLCancel(m_statement);
        m_firedWatch = watch;
        m_statement = nullptr;
    }
}
