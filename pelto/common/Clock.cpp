/*
 * Reads the time from a replaceable source, or from the system clock while that is empty.
 */
#include "Clock.h"

#include <mutex>

namespace pelto {
namespace {

std::mutex& sourceMutex()
{
    static std::mutex m;
    return m;
}

std::function<Clock::TimePoint()>& source()
{
    static std::function<Clock::TimePoint()> s;
    return s;
}

} // namespace

Clock::TimePoint Clock::now()
{
    // The source is called with the lock held, so it must not call now() or setSource() itself:
    // the mutex is not recursive and would deadlock.
    std::lock_guard<std::mutex> lock(sourceMutex());
    return source() ? source()() : std::chrono::system_clock::now();
}

void Clock::setSource(std::function<TimePoint()> s)
{
    std::lock_guard<std::mutex> lock(sourceMutex());
    source() = std::move(s);
}

} // namespace pelto
