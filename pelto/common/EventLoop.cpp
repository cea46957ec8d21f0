/*
 * Runs tasks on a named pool of threads that share one io_context. The constructor starts the
 * threads, each of which marks itself with the pool's name and then serves the context until it is
 * stopped. Post hands over a task for now, in order or not, and PostDelay sets a timer whose
 * handler runs the task on the same threads. The work guard keeps idle threads from leaving, so it
 * is stop() in the destructor that ends them.
 */
#include "EventLoop.h"

#include "TextFormat.h"

#include <pthread.h>

namespace pelto {
namespace {

// Set by runThread on the pool's threads; empty on a thread that no EventLoop started.
thread_local std::string t_poolName;

} // namespace

EventLoop::EventLoop(const std::string& name, const int& threads)
    : m_strand(m_ioService)
    , m_work(asio::make_work_guard(m_ioService))
    , m_name(name)
    , m_oneThread(threads == 1)
{
    try {
        for (int i = 0; i < threads; ++i)
            m_threads.emplace_back([this] { runThread(); });
    } catch (...) {
        // A thread that cannot be made: the ones made are stopped and joined, and the caller hears of it.
        m_work.reset();
        m_ioService.stop();
        for (std::thread& t : m_threads)
            t.join();
        throw;
    }
}

EventLoop::~EventLoop()
{
    m_work.reset();
    // stop() does not wait for the queue: tasks not yet begun and delays still pending are not
    // run.
    m_ioService.stop();
    for (std::thread& t : m_threads) {
        if (t.get_id() == std::this_thread::get_id())
            t.detach();
        else if (t.joinable())
            t.join();
    }
}

void EventLoop::runThread()
{
    t_poolName = m_name;
    // Linux keeps 15 bytes of a thread name; the full name stays available through currentThreadName().
    const std::string kernelName = TextFormat::cutAtCharBoundary(m_name, 15);
    pthread_setname_np(pthread_self(), kernelName.c_str());
    m_ioService.run();
}

// PARALLEL may run the task inside this call, before Post returns, when the caller is one of the
// pool's threads. SEQUENTIAL always queues: one thread keeps the order by itself, several need the
// strand. Any other mode drops the task silently.
void EventLoop::Post(std::function<void()> task, const int& mode)
{
    // Asio may copy the handler; the shared pointer lets all copies use one task object, with its
    // captured state.
    auto shared = std::make_shared<std::function<void()>>(std::move(task));
    auto run = [shared] {
        if (*shared)
            (*shared)();
    };
    if (mode == PARALLEL)
        asio::dispatch(m_ioService, run);
    else if (mode == SEQUENTIAL && m_oneThread)
        asio::post(m_ioService, run);
    else if (mode == SEQUENTIAL)
        asio::post(m_strand, run);
}

void EventLoop::PostDelay(std::function<void()> task, const unsigned long long& delayMs)
{
    PostDelay(std::make_shared<DelayEvent>(std::move(task), m_ioService), delayMs);
}

void EventLoop::PostDelay(const std::shared_ptr<DelayEvent>& event, const unsigned long long& delayMs)
{
    if (!event)
        return;
    // No timer for a zero delay, so the task may run before PostDelay returns, as with any
    // PARALLEL post.
    if (delayMs == 0) {
        Post([event] { event->Run(); }, PARALLEL);
        return;
    }
    // Saturate at the clock's limit instead of overflowing it.
    const auto now = asio::steady_timer::clock_type::now();
    // The milliseconds left until the clock's largest value. A longer delay, such as the largest
    // unsigned long long, is set to that value, which in practice means it never fires.
    const auto room
        = std::chrono::duration_cast<std::chrono::milliseconds>(asio::steady_timer::time_point::max() - now);
    if (delayMs >= static_cast<unsigned long long>(room.count()))
        event->timer().expires_at(asio::steady_timer::time_point::max());
    else
        event->timer().expires_at(now + std::chrono::milliseconds(static_cast<long long>(delayMs)));
    // The handler holds the event, so task and timer live until the wait ends even if the caller
    // lets go. Cancel() ends the wait with an error, and the task is skipped.
    event->timer().async_wait([event](const asio::error_code& error) {
        if (!error)
            event->Run();
    });
}

std::string EventLoop::currentThreadName()
{
    return t_poolName;
}

// Asks the system for the calling thread's name, which for a pool thread is the shortened one set
// in runThread.
std::string EventLoop::kernelThreadName()
{
    char name[64] = {};
    pthread_getname_np(pthread_self(), name, sizeof(name));
    return name;
}

} // namespace pelto
