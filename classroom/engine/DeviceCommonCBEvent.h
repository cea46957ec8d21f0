#pragma once
#include <QEvent>
#include <string>

// Any other device message; never acted on.
class DeviceCommonCBEvent : public QEvent
{
public:
    static constexpr QEvent::Type EventType = static_cast<QEvent::Type>(10002);
    DeviceCommonCBEvent()
        : QEvent(EventType)
    { }

    std::string type;
    std::string json;
};
