#pragma once
#include <QObject>

namespace macos {
class QuitRequestWatcher;
}

// The process's application object: it receives the system quit request (SIGTERM, SIGINT).
class ClientApplication : public QObject
{
    Q_OBJECT
public:
    static ClientApplication* sharedApplication();

    // Starts listening for the quit request; needs the Qt application.
    void attach();
    void detach();

    bool isHandlingSendEvent() const { return m_handlingSendEvent; }
    void setHandlingSendEvent(bool handling) { m_handlingSendEvent = handling; }

    // The quit request: ends at once when a modal dialog of ours is open, else closes the windows without
    // asking anything.
    void terminate();

private:
    ClientApplication() = default;

    bool m_handlingSendEvent = false;
    macos::QuitRequestWatcher* m_watcher = nullptr;
};
