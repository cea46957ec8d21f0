#pragma once
#include <QNetworkRequest>

#include <atomic>
#include <memory>
#include <mutex>

class ClassRoom;
class QNetworkAccessManager;
class QNetworkReply;

// The room-authorization request of one entry, on a thread of its own: its own network manager and event loop;
// the first finished reply reaches ClassRoom::slot_getRoomAuthBrowserResult queued, and the slot's release() of
// the manager ends the thread. When the screen goes before it has taken the reply, screenGone() releases manager
// and reply in the worker's loop, which ends the thread as well.
class RoomAuthWorker : public std::enable_shared_from_this<RoomAuthWorker>
{
public:
    static std::shared_ptr<RoomAuthWorker> start(ClassRoom* room, std::shared_ptr<QNetworkRequest> request);

    // The screen has read the reply (GUI thread; after the reply's own deleteLater).
    void release();
    // Called by the screen's destructor on the GUI thread.
    void screenGone();

    // Worker threads still running in the process.
    static int running();

    explicit RoomAuthWorker(ClassRoom* room);

private:
    void run(const std::shared_ptr<QNetworkRequest>& request);
    static void waitAtExit();
    void forward(QNetworkReply* reply);

    std::mutex m_lock; // guards the members below
    ClassRoom* m_room;
    QNetworkAccessManager* m_manager = nullptr;
    bool m_forwarded = false;
    static std::atomic<int> s_running;
};
