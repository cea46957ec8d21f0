#pragma once
#include <QEvent>

// The SDK sub-process ended while a core was running.
class OrvaleSdkProcessCrashCBEvent : public QEvent
{
public:
    static constexpr QEvent::Type EventType = static_cast<QEvent::Type>(9022);
    OrvaleSdkProcessCrashCBEvent()
        : QEvent(EventType)
    { }
};
