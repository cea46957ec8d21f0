#pragma once
#include <asio.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace comm {

class EventLoop;

// A task holder: a shared callable without arguments or result.
class Event
{
public:
    explicit Event(std::function<void()> task);
    virtual ~Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // Invokes the task; an empty task does nothing, an exception is reported and swallowed.
    void run();

private:
    std::shared_ptr<std::function<void()>> m_task;
};

// A task holder with a steady timer on one loop's event engine; at most one wait of it is pending at a time.
// Make it with EventLoop::CreateDelayEvent; it must not outlive that loop.
class DelayEvent : public Event
{
public:
    DelayEvent(std::function<void()> task, asio::io_context& engine);

private:
    friend class EventLoop;

    std::mutex m_mutex; // guards the timer and the generation between posting threads
    std::uint64_t m_generation = 0; // the wait allowed to run the task
    asio::steady_timer m_timer;
};

} // namespace comm
