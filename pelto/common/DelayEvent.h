#pragma once
#include <asio.hpp>

#include <functional>
#include <memory>

namespace pelto {

// A task waiting for its time on a pool: the task and a steady timer on the pool's io_service.
class DelayEvent
{
public:
    DelayEvent(std::function<void()> task, asio::io_context& ioService);

    void Cancel(); // a pending wait ends without running the task
    void Run() const;
    asio::steady_timer& timer() { return m_timer; }

private:
    std::shared_ptr<std::function<void()>> m_task;
    asio::steady_timer m_timer;
};

} // namespace pelto
