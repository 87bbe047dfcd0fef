#pragma once
// Cancels a statement that has run longer than a statement may in all. FreeTDS's own time-out
// counts each wait for the server on its own, so a statement whose answer trickles in, a little
// before each wait would end, runs on for as long as the server sends; the watchdog counts the
// whole statement, execution and every fetch, and cancels it (SQLCancel, from its own thread) when
// its time is up.
//
// One watch at a time: the statements of a connection run one after another.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

class TOdbcWatchdog {
public:
    TOdbcWatchdog();
    ~TOdbcWatchdog();
    TOdbcWatchdog(const TOdbcWatchdog &) = delete;
    TOdbcWatchdog &operator=(const TOdbcWatchdog &) = delete;

    // Watches statementHandle from now on: it is cancelled once `seconds` have passed (0: never),
    // unless Disarm comes first. Ends any earlier watch. Returns the watch's number for Disarm.
    uint64_t Arm(void *statementHandle, int seconds);
    // Ends the watch `watch`, if it is still the current one, once a cancel in progress has
    // returned, so that the handle may be freed. True when the watch cancelled its statement.
    bool Disarm(uint64_t watch);
    // Whether the watch `watch` has cancelled its statement (it may still be running).
    bool Fired(uint64_t watch) const;

private:
    void Run();

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    void *m_statement = nullptr;
    std::chrono::steady_clock::time_point m_deadline;
    uint64_t m_watch = 0;
    uint64_t m_firedWatch = 0;
    bool m_stopping = false;
    std::thread m_thread;
};
