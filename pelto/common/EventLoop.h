#pragma once
#include "DelayEvent.h"

#include <asio.hpp>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace pelto {

constexpr int PARALLEL = 1; // dispatch: inline when posted from one of the pool's threads
constexpr int SEQUENTIAL = 2; // through the strand: one at a time, in posting order

// A named pool of worker threads over an io_service, a strand and steady timers. The program's pools are
// created once and kept for the life of the process.
class EventLoop
{
public:
    EventLoop(const std::string& name, const int& threads);
    ~EventLoop(); // stops and joins; the program's own pools are never destroyed
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    void Post(std::function<void()> task, const int& mode);
    void PostDelay(std::function<void()> task, const unsigned long long& delayMs);
    void PostDelay(const std::shared_ptr<DelayEvent>& event, const unsigned long long& delayMs);

    const std::string& name() const { return m_name; }
    asio::io_context& ioService() { return m_ioService; }

    // The full pool name of the calling thread (the kernel keeps at most 15 bytes of it); empty off any pool.
    static std::string currentThreadName();
    static std::string kernelThreadName(); // what the kernel reports for the calling thread

private:
    void runThread();

    asio::io_context m_ioService;
    asio::io_context::strand m_strand;
    asio::executor_work_guard<asio::io_context::executor_type> m_work;
    std::vector<std::thread> m_threads;
    std::string m_name;
    // One thread runs the queue in order by itself: sequential tasks skip the strand, so they keep their place
    // among the parallel ones (the strand would queue them behind tasks posted after them).
    bool m_oneThread;
};

} // namespace pelto
