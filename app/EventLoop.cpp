/*
 * Runs posted tasks on a pool of threads that share one asio engine. Parallel tasks are dispatched
 * to the engine directly, sequential ones pass through a strand, and delayed ones wait on their
 * event's timer before they run. Release() stops the engine and hands the joining and deletion to
 * a separate thread.
 */
#include "EventLoop.h"

#include <pthread.h>

#include <chrono>
#include <iostream>

namespace comm {

namespace {

// Linux thread names hold at most 15 bytes; cut on a UTF-8 character boundary.
void setThreadName(const std::string& name)
{
    std::string shortName = name;
    if (shortName.size() > 15) {
        // name[cut] is the first byte dropped; while it is a continuation byte, the cut moves
        // back. With 14 ASCII letters and a two-byte character, byte 15 is a continuation, so the
        // cut falls to 14 and the whole character goes.
        std::size_t cut = 15;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
            --cut;
        shortName = name.substr(0, cut);
    }
    pthread_setname_np(pthread_self(), shortName.c_str());
}

// Now plus the delay, saturating at the clock's latest time point.
std::chrono::steady_clock::time_point deadlineAfter(unsigned long long milliseconds)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point now = Clock::now();
    // The milliseconds left on the clock; comparing against them first keeps the addition below
    // from overflowing on huge delays.
    const auto room = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::time_point::max() - now).count();
    if (room <= 0 || milliseconds >= static_cast<unsigned long long>(room))
        return Clock::time_point::max();
    return now + std::chrono::milliseconds(static_cast<std::chrono::milliseconds::rep>(milliseconds));
}

} // namespace

// The work guard exists before the first thread starts; without it, run() would return at once on
// an empty queue and the worker would end.
EventLoop::EventLoop(std::string const& name, int const& threads)
    : m_name(name)
    , m_strand(asio::make_strand(m_engine))
    , m_work(asio::make_work_guard(m_engine))
{
    for (int i = 0; i < threads; ++i)
        m_threads.emplace_back([this] { workerMain(); });
}

EventLoop::~EventLoop()
{
    std::cerr << "~EventLoop" << std::endl;
}

void EventLoop::Post(std::function<void()> task, int const& mode)
{
    if (mode != PARALLEL && mode != SEQUENTIAL)
        return;
    Post(std::make_shared<Event>(std::move(task)), mode);
}

void EventLoop::Post(std::shared_ptr<Event> event, int const& mode)
{
    if (!event)
        return;
    if (mode == PARALLEL)
        dispatch(std::move(event));
    else if (mode == SEQUENTIAL)
        asio::post(m_strand, [event = std::move(event)] { event->run(); });
}

void EventLoop::Post(Event* event, int const& mode)
{
    // Checked before the shared pointer is made, since that would delete the caller's event when
    // the mode is unknown.
    if (mode != PARALLEL && mode != SEQUENTIAL)
        return;
    Post(std::shared_ptr<Event>(event), mode);
}

void EventLoop::PostDelay(std::function<void()> task, unsigned long long const& milliseconds)
{
    PostDelay(CreateDelayEvent(std::move(task)), milliseconds);
}

void EventLoop::PostDelay(std::shared_ptr<DelayEvent> event, unsigned long long const& milliseconds)
{
    if (!event)
        return;
    if (milliseconds == 0) {
        dispatch(std::move(event));
        return;
    }
    std::lock_guard<std::mutex> lock(event->m_mutex);
    // If the first wait (1) has fired but not yet run when the event is posted again (2), its
    // handler finds 1 != 2 and leaves the task to the second.
    const std::uint64_t generation = ++event->m_generation;
    // Setting the expiry cancels a pending wait; the generation also stops a wait that has already fired.
    event->m_timer.expires_at(deadlineAfter(milliseconds));
    // The handler holds the event, which keeps it and its timer alive until the wait ends.
    event->m_timer.async_wait([event, generation](const std::error_code& error) {
        if (error)
            return;
        {
            // The lock is released before run(), so the task may post its own event again, which
            // takes the same mutex.
            std::lock_guard<std::mutex> lock(event->m_mutex);
            if (generation != event->m_generation)
                return;
        }
        event->run();
    });
}

void EventLoop::PostDelay(DelayEvent* event, unsigned long long const& milliseconds)
{
    PostDelay(std::shared_ptr<DelayEvent>(event), milliseconds);
}

std::shared_ptr<DelayEvent> EventLoop::CreateDelayEvent(std::function<void()> task)
{
    return std::make_shared<DelayEvent>(std::move(task), m_engine);
}

// Call it once, and do not use the loop afterwards. Tasks still queued when the engine stops are
// not run. Joining happens on a new thread because a worker calling this could not join itself.
void EventLoop::Release()
{
    std::cerr << "Loop Release" << std::endl;
    m_engine.stop();
    m_work.reset();
    std::thread([this] { cleanerMain(); }).detach();
}

void EventLoop::dispatch(std::shared_ptr<Event> event)
{
    asio::dispatch(m_engine, [event = std::move(event)] { event->run(); });
}

void EventLoop::workerMain()
{
    setThreadName(m_name);
    m_engine.run();
}

void EventLoop::cleanerMain()
{
    setThreadName("Cleaner");
    for (std::thread& thread : m_threads) {
        if (thread.joinable()) {
            std::cerr << "Join" << std::endl;
            thread.join();
        }
    }
    // Comes last: the workers use the engine and the name until they are joined.
    delete this;
}

} // namespace comm
