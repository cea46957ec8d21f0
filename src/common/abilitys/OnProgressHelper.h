#pragma once

#include <chrono>
#include <functional>
#include <string>

// Thins one download's progress out to about one reply per 6 points or per second. Touched by its own download's
// callbacks only, one at a time.
class OnProgressHelper
{
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // (url, path, percent): one progress reply.
    using Reply = std::function<void(const std::string& url, const std::string& path, int percent)>;

    OnProgressHelper(std::string url, std::string path, Reply reply, Clock clock = &std::chrono::steady_clock::now);

    // Nothing is reported while the total is still unknown (0).
    void OnProgress(double total, double received);

private:
    int last_percent_ = 0;
    Reply reply_;
    Clock clock_;
    std::chrono::steady_clock::time_point last_time_;
    std::string url_;
    std::string path_;
};
