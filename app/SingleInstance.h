#pragma once
#include <QObject>
#include <QString>

#include <functional>

class QLocalServer;

// One client per home: a run holds an flock on "instance.lock" in its state folder (<Library>/LumoVenxo, 0700)
// and listens on "instance.sock" beside it. A second start finds the lock taken, asks the running client to
// bring its window to the front and ends. The lock goes with the process, however it ends. Links are never
// followed: a link in the lock's place is replaced, a folder there is locked itself, a state folder that is a link
// has the folder above it locked instead (without the front channel); each such case is one log line, and so is
// a run that goes unguarded.
class SingleInstance : public QObject
{
public:
    static SingleInstance& shared();

    // True when this run holds the home's lock (or there is no usable folder to hold it in); false when another
    // run holds it: that run was asked to come to the front. A successor of an ending run waits up to waitMs for it.
    bool acquire(int waitMs = 0);
    // From here on a second start calls front (on the GUI thread).
    void listen(std::function<void()> front);
    // Lets a successor start (a restart); a second call does nothing.
    void release();

    static QString folder();

private:
    SingleInstance() = default;
    void onConnection();

    int m_fd = -1;
    bool m_frontChannel = true; // false while the state folder is a link: no socket is made through it
    QLocalServer* m_server = nullptr;
    std::function<void()> m_front;
};
