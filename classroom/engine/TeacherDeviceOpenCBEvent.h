#pragma once
#include <QEvent>

// The teacher's video started (open) or stopped.
class TeacherDeviceOpenCBEvent : public QEvent
{
public:
    static constexpr QEvent::Type EventType = static_cast<QEvent::Type>(10007);
    TeacherDeviceOpenCBEvent()
        : QEvent(EventType)
    { }

    bool valid = false;
    bool open = false;
};
