/*
 * Runs delayed tasks on one thread of its own. post files a task under its due time and wakes
 * loop, which sleeps until the earliest entry is due and then runs it; tasks still waiting at
 * destruction are dropped.
 */
#include "SimScheduler.h"

namespace orvale {

SimScheduler::SimScheduler()
    : m_thread([this] { loop(); })
{ }

SimScheduler::~SimScheduler()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void SimScheduler::post(int delayMs, std::function<void()> task)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs < 0 ? 0 : delayMs);
        // m_seq separates tasks with equal due times, which would otherwise collide as map keys
        // and lose one.
        m_tasks.emplace(Key(due, m_seq++), std::move(task));
    }
    m_wake.notify_all();
}

void SimScheduler::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_tasks.clear();
}

void SimScheduler::loop()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stop) {
        if (m_tasks.empty()) {
            m_wake.wait(lock);
            continue;
        }
        auto first = m_tasks.begin();
        // A copy: the wait reads the time again after clear() may have dropped the task.
        const auto due = first->first.first;
        if (due > std::chrono::steady_clock::now()) {
            m_wake.wait_until(lock, due);
            continue;
        }
        std::function<void()> task = std::move(first->second);
        m_tasks.erase(first);
        // Released while the task runs, so that the task can itself call post or clear without a
        // deadlock.
        lock.unlock();
        task();
        lock.lock();
    }
}

} // namespace orvale
