#pragma once
#include <QEvent>
#include <string>

// Result of opening or closing a camera or microphone.
class DeviceOpenCBEvent : public QEvent
{
public:
    static constexpr QEvent::Type EventType = static_cast<QEvent::Type>(10005);
    DeviceOpenCBEvent()
        : QEvent(EventType)
    { }

    std::string type;
    std::string mode;
    std::string json;
};
