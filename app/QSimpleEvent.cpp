/*
 * Keeps a count under a mutex, raised by active() and lowered by WaitForActive(), so a signal
 * given before anyone waits is not lost.
 */
#include "QSimpleEvent.h"

QSimpleEvent::QSimpleEvent(QObject* parent)
    : QObject(parent)
{ }

QSimpleEvent::~QSimpleEvent() = default;

void QSimpleEvent::active()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_count;
    }
    m_cond.notify_one();
}

bool QSimpleEvent::WaitForActive(unsigned long /*ms*/)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_cond.wait(lock, [this] { return m_count > 0; });
    --m_count;
    return false;
}
