#pragma once
#include <chrono>
#include <functional>

namespace pelto {

// The library's wall clock. Tests replace its source to cross day boundaries without waiting.
class Clock
{
public:
    using TimePoint = std::chrono::system_clock::time_point;

    static TimePoint now();
    static void setSource(std::function<TimePoint()> source); // empty: the system clock again
};

} // namespace pelto
