#include "MvpEntry.h"

MvpEntry* MvpEntry::shared()
{
    static MvpEntry* entry = new MvpEntry;
    return entry;
}

void MvpEntry::initMvp()
{
    m_stopped = false;
}

void MvpEntry::stop()
{
    m_stopped = true;
}

int MvpEntry::enterClassRoom(QString classId)
{
    Q_UNUSED(classId);
    return -3;
}

void MvpEntry::slot_cacheCookie(QString url, int delay)
{
    Q_UNUSED(url);
    Q_UNUSED(delay);
}
