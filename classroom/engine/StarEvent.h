#pragma once
#include <QEvent>

// The student's stars changed by one (added false: one was taken away).
class StarEvent : public QEvent
{
public:
    static constexpr QEvent::Type EventType = static_cast<QEvent::Type>(9006);
    StarEvent()
        : QEvent(EventType)
    { }

    bool added = false;
};
