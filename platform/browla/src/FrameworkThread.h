#pragma once
#include <QObject>

#include <functional>

namespace browla {

// The framework's own thread with an event loop; browser hosts live there and call the delegates from it.
class FrameworkThread
{
public:
    // The object that lives on the thread (started on first use).
    static QObject* context();
    // Runs fn on the framework thread, queued.
    static void post(std::function<void()> fn);
    // Runs fn on the GUI thread, queued; dropped when there is no application.
    static void postToGui(std::function<void()> fn);
};

} // namespace browla
