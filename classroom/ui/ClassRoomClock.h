#pragma once
#include <QtGlobal>

#include <functional>

// The one clock of the classroom screen: the local time it compares with the class schedule, and the length of
// the delays it arms. Tests replace the time and shorten the delays.
class ClassRoomClock
{
public:
    // Local time in milliseconds since the epoch.
    static qint64 nowMs();
    // The interval to arm for a delay of ms milliseconds.
    static int delay(qint64 ms);

    // now: the local time to report (null: the system clock); scale: factor of every delay (1 unless set).
    static void setForTests(std::function<qint64()> now, double scale = 1.0);
    static void reset();
};
