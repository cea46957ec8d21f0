#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace orvale {

// One thread of the SDK that runs tasks at their due time, in due-time order (ties in posting order).
class SimScheduler
{
public:
    SimScheduler();
    ~SimScheduler();
    SimScheduler(const SimScheduler&) = delete;
    SimScheduler& operator=(const SimScheduler&) = delete;

    void post(int delayMs, std::function<void()> task);
    // Drops every task that has not started yet.
    void clear();

private:
    void loop();

    using Key = std::pair<std::chrono::steady_clock::time_point, uint64_t>;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::map<Key, std::function<void()>> m_tasks;
    uint64_t m_seq = 0;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace orvale
