/*
 * Turns byte counts into whole percentages and passes on those far enough from the last reply in
 * points or time.
 */
#include "OnProgressHelper.h"

#include <algorithm>
#include <utility>

OnProgressHelper::OnProgressHelper(std::string url, std::string path, Reply reply, Clock clock)
    : reply_(std::move(reply))
    , clock_(std::move(clock))
    , last_time_(clock_())
    , url_(std::move(url))
    , path_(std::move(path))
{ }

void OnProgressHelper::OnProgress(double total, double received)
{
    if (!(total > 0))
        return;
    const int percent = static_cast<int>(std::clamp(100.0 * received / total, 0.0, 100.0));
    const auto now = clock_();
    const std::chrono::duration<double> since = now - last_time_;
    // After 10, a 15 within the same second is held back and a 16 goes out.
    if (percent - last_percent_ < 6 && since.count() < 1.0)
        return;
    last_percent_ = percent;
    last_time_ = now;
    reply_(url_, path_, percent);
}
