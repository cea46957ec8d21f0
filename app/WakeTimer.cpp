/*
 * Runs a callback from a heap-allocated QTimer, whose deletion depends on the thread that destroys
 * the owner.
 */
#include "WakeTimer.h"

#include <QAbstractEventDispatcher>
#include <QThread>
#include <QTimer>

WakeTimer::WakeTimer(const char* intervalVariable, int defaultMs, std::function<void()> onWake)
    : m_timer(new QTimer())
{
    QObject::connect(m_timer, &QTimer::timeout, m_timer, std::move(onWake), Qt::DirectConnection);
    if (QAbstractEventDispatcher::instance(QThread::currentThread()))
        m_timer->start(intervalMs(intervalVariable, defaultMs));
}

WakeTimer::~WakeTimer()
{
    if (m_timer->thread() == QThread::currentThread()) {
        delete m_timer;
    } else {
        // Disconnected first, so that later timeouts no longer call onWake while the deletion
        // waits in the timer thread's event loop.
        m_timer->disconnect();
        m_timer->deleteLater();
    }
}

int WakeTimer::intervalMs(const char* intervalVariable, int defaultMs)
{
    bool ok = false;
    const int ms = qEnvironmentVariable(intervalVariable).toInt(&ok);
    return ok && ms > 0 ? ms : defaultMs;
}
