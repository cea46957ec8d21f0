/*
 * Pairs a task with its timer; EventLoop::PostDelay does the waiting and calls Run() when the time
 * is up.
 */
#include "DelayEvent.h"

namespace pelto {

DelayEvent::DelayEvent(std::function<void()> task, asio::io_context& ioService)
    : m_task(std::make_shared<std::function<void()>>(std::move(task)))
    , m_timer(ioService)
{ }

void DelayEvent::Cancel()
{
    m_timer.cancel();
}

void DelayEvent::Run() const
{
    // Calling an empty std::function would throw.
    if (*m_task)
        (*m_task)();
}

} // namespace pelto
