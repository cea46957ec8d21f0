#pragma once
#include "AnalyticsOutbox.h"
#include "CLocalLog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMainWindow>
#include <QStringList>
#include <QThread>

#include <functional>

// Runs the event loop (deferred deletions included) until pred holds or ms pass; answers pred().
inline bool updateWaitUntil(const std::function<bool()>& pred, int ms = 5000)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (pred() || timer.elapsed() >= ms)
            return pred();
        QThread::msleep(2);
    }
}

// Lets queued calls and deferred deletions run.
inline void updateSettle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The analytics events of the update flow ("id" or "id=text"), in order.
inline QStringList updateEvents(bool withText = true)
{
    QStringList out;
    for (const OutboxEvent& e : readAnalyticsOutbox())
        if (e.kind == "qos")
            out << (withText ? e.event + "=" + e.message : e.event);
    return out;
}

// Dialogs of type T under the window that are not closed yet.
template <class T> QList<T*> openDialogs(QWidget& window)
{
    QList<T*> out;
    for (T* d : window.findChildren<T*>())
        if (d->isVisible())
            out << d;
    return out;
}
