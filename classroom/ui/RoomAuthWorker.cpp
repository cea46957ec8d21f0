#include "RoomAuthWorker.h"

#include "ClassRoom.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <QThread>

std::atomic<int> RoomAuthWorker::s_running { 0 };

RoomAuthWorker::RoomAuthWorker(ClassRoom* room)
    : m_room(room)
{ }

std::shared_ptr<RoomAuthWorker> RoomAuthWorker::start(ClassRoom* room, std::shared_ptr<QNetworkRequest> request)
{
    auto worker = std::make_shared<RoomAuthWorker>(room);
    static const bool waitsAtExit = [] {
        qAddPostRoutine(&RoomAuthWorker::waitAtExit);
        return true;
    }();
    Q_UNUSED(waitsAtExit);
    ++s_running;
    // A Qt thread, so that the network manager's own objects are cleaned up with the thread's event data.
    QThread* thread = QThread::create([worker, request] {
        worker->run(request);
        --s_running;
    });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
    return worker;
}

void RoomAuthWorker::waitAtExit()
{
    // Workers whose screen has gone end within a pass of their loop; the application waits a little for them.
    for (int i = 0; i < 200 && s_running.load() > 0; ++i)
        QThread::msleep(10);
}

int RoomAuthWorker::running()
{
    return s_running.load();
}

void RoomAuthWorker::run(const std::shared_ptr<QNetworkRequest>& request)
{
    QEventLoop loop;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_room)
            return; // the screen went before the request was sent
        m_manager = new QNetworkAccessManager();
        std::weak_ptr<RoomAuthWorker> self = shared_from_this();
        QObject::connect(m_manager, &QNetworkAccessManager::finished, m_manager, [self](QNetworkReply* reply) {
            if (auto worker = self.lock())
                worker->forward(reply);
        });
        QObject::connect(m_manager, &QObject::destroyed, &loop, &QEventLoop::quit);
        QObject::connect(m_manager, &QObject::destroyed, [self] {
            if (auto worker = self.lock()) {
                std::lock_guard<std::mutex> lock(worker->m_lock);
                worker->m_manager = nullptr;
            }
        });
        m_manager->get(*request);
    }
    loop.exec();
}

void RoomAuthWorker::forward(QNetworkReply* reply)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_forwarded || !m_room)
        return;
    m_forwarded = true;
    // Queued with the screen as context: a screen gone before it runs drops it (screenGone releases the reply).
    ClassRoom* room = m_room;
    QMetaObject::invokeMethod(
        room, [room, reply] { room->slot_getRoomAuthBrowserResult(reply); }, Qt::QueuedConnection);
}

void RoomAuthWorker::release()
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_manager)
        m_manager->deleteLater();
}

void RoomAuthWorker::screenGone()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_room = nullptr;
    // A reply the screen has not taken is a child of the manager and goes with it.
    if (m_manager)
        m_manager->deleteLater();
}
