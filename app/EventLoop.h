#pragma once
#include "EventLoopEvent.h"

#include <asio.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace comm {

// Post modes.
inline constexpr int PARALLEL = 1; // runs inline on a loop thread, else queued for any free thread
inline constexpr int SEQUENTIAL = 2; // through the strand: one at a time, in posting order

// A named pool of worker threads running posted tasks. Any other mode than the two above drops the task.
// Ended only by Release(), which returns at once; a detached cleaner joins the threads and deletes the loop.
class EventLoop
{
public:
    EventLoop(std::string const& name, int const& threads);
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    void Post(std::function<void()> task, int const& mode);
    void Post(std::shared_ptr<Event> event, int const& mode);
    // Modes 1 and 2 take the event over; any other mode leaves it with the caller.
    void Post(Event* event, int const& mode);

    // Runs the task once the delay has passed; delay 0 dispatches it as PARALLEL.
    void PostDelay(std::function<void()> task, unsigned long long const& milliseconds);
    // Posting an event again restarts its delay: the earlier wait no longer runs the task.
    void PostDelay(std::shared_ptr<DelayEvent> event, unsigned long long const& milliseconds);
    // Takes the event over and releases it once its wait has ended.
    void PostDelay(DelayEvent* event, unsigned long long const& milliseconds);

    std::shared_ptr<DelayEvent> CreateDelayEvent(std::function<void()> task);

    void Release();

    const std::string& name() const { return m_name; }

private:
    ~EventLoop();

    void dispatch(std::shared_ptr<Event> event);
    void workerMain();
    void cleanerMain();

    std::string m_name;
    asio::io_context m_engine;
    asio::strand<asio::io_context::executor_type> m_strand;
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> m_work;
    std::vector<std::thread> m_threads;
};

} // namespace comm
