/*
 * Counts crashes and refreshes for one class in a single object that outlives the screens;
 * left(true) before begin with the same id lets the counts go on.
 */
#include "ClassRoomRun.h"

ClassRoomRun& ClassRoomRun::instance()
{
    static ClassRoomRun run;
    return run;
}

void ClassRoomRun::begin(const QString& classId)
{
    const bool goesOn = m_refreshing && classId == m_classId;
    // Used up by one begin, so a later entry needs its own left(true) to go on counting.
    m_refreshing = false;
    if (goesOn)
        return;
    m_classId = classId;
    m_crashes = 0;
    resetRefreshes();
}

void ClassRoomRun::left(bool forRefresh)
{
    m_refreshing = forRefresh;
}

int ClassRoomRun::addCrash()
{
    // Returns the count before adding, so the first crash gives 0.
    return m_crashes++;
}

bool ClassRoomRun::takeRefresh(int max, qint64 windowMs)
{
    if (m_refreshesHeld)
        return false;
    if (!m_clock.isValid())
        m_clock.start();
    const qint64 now = m_clock.elapsed();
    // With max 2 and a window of 1000 ms, refreshes at 0 and 900 allow one at 1100, because the
    // first has dropped out.
    while (!m_refreshTimes.isEmpty() && now - m_refreshTimes.first() > windowMs)
        m_refreshTimes.removeFirst();
    if (m_refreshTimes.size() >= max) {
        m_refreshesHeld = true;
        return false;
    }
    m_refreshTimes.append(now);
    return true;
}

void ClassRoomRun::resetRefreshes()
{
    m_refreshesHeld = false;
    m_refreshTimes.clear();
}
