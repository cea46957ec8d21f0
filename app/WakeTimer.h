#pragma once
#include <functional>

class QTimer;

// A periodic wake-up on the creating thread, every positive number of milliseconds the environment variable names
// (the default without one). It runs only where the thread has an event dispatcher (none before the Qt
// application exists). Released on another thread, the timer is handed back to its own to be deleted there.
class WakeTimer
{
public:
    WakeTimer(const char* intervalVariable, int defaultMs, std::function<void()> onWake);
    ~WakeTimer();
    WakeTimer(const WakeTimer&) = delete;
    WakeTimer& operator=(const WakeTimer&) = delete;

private:
    static int intervalMs(const char* intervalVariable, int defaultMs);

    QTimer* m_timer;
};
