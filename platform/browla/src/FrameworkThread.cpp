/*
 * Starts one thread with an event loop on first use and queues functions to it, or to the GUI
 * thread, through Qt's invokeMethod. The context object living on that thread is the address for
 * such calls.
 */
#include "FrameworkThread.h"

#include <QCoreApplication>
#include <QThread>

#include <mutex>

namespace browla {
namespace {
QObject* g_context = nullptr;
std::once_flag g_once;

void start()
{
    auto* thread = new QThread();
    thread->setObjectName(QStringLiteral("browla framework"));
    g_context = new QObject();
    // The object has no parent, as Qt does not move objects that have one.
    g_context->moveToThread(thread);
    thread->start();
    // The thread ends with the application; hosts still on it are released by their handlers first.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        QObject::connect(
            app, &QCoreApplication::aboutToQuit, thread,
            [thread] {
                // Runs directly within aboutToQuit, so quitting waits for the loop to end, but at
                // most 3000 ms.
                thread->quit();
                thread->wait(3000);
            },
            Qt::DirectConnection);
    }
}
} // namespace

QObject* FrameworkThread::context()
{
    std::call_once(g_once, start);
    return g_context;
}

void FrameworkThread::post(std::function<void()> fn)
{
    // Queued even when called from the framework thread itself, so fn does not run before post
    // returns.
    QMetaObject::invokeMethod(context(), std::move(fn), Qt::QueuedConnection);
}

void FrameworkThread::postToGui(std::function<void()> fn)
{
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

} // namespace browla
