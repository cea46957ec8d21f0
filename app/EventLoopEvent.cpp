/*
 * Holds a callable and runs it so that its exceptions stay inside run().
 */
#include "EventLoopEvent.h"

#include <exception>
#include <iostream>

namespace comm {

Event::Event(std::function<void()> task)
    : m_task(std::make_shared<std::function<void()>>(std::move(task)))
{ }

void Event::run()
{
    if (!m_task || !*m_task)
        return;
    try {
        (*m_task)();
    } catch (const std::exception& e) {
        std::cerr << "EventLoop task threw: " << e.what() << std::endl;
    } catch (...) {
        // An exception leaving the worker's thread function would terminate the whole program, so
        // even unknown types are caught.
        std::cerr << "EventLoop task threw" << std::endl;
    }
}

DelayEvent::DelayEvent(std::function<void()> task, asio::io_context& engine)
    : Event(std::move(task))
    , m_timer(engine)
{ }

} // namespace comm
