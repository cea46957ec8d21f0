#pragma once
#include <atomic>

// The browser engine's life cycle. Its message loop is the process's one event loop (the Qt loop).
class CCefManager
{
public:
    static CCefManager* getInstance();

    bool initializeCef(int argc, char** argv);
    // Runs the loop until quitMessageLoop(); Qt events, timers and queued signals run inside it.
    // Returns at once when quitMessageLoop() was called before.
    void runMessageLoop();
    // Ends the loop; callable from any thread.
    void quitMessageLoop();
    void uninitializeCef();

    bool isInitialized() const { return m_initialized; }

private:
    CCefManager() = default;
    std::atomic<bool> m_initialized { false };
    std::atomic<bool> m_quitRequested { false };
    bool m_running = false; // inside runMessageLoop's exec; GUI thread only
};
