#pragma once
#include <QEvent>

// Clear the drawing of the slide.
class PPTClearEvent : public QEvent
{
public:
    static constexpr QEvent::Type EventType = static_cast<QEvent::Type>(9003);
    PPTClearEvent()
        : QEvent(EventType)
    { }
};
