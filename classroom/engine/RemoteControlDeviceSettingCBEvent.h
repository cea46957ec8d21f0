#pragma once
#include <QEvent>
#include <QString>

// The teacher's side sets a device setting remotely.
class RemoteControlDeviceSettingCBEvent : public QEvent
{
public:
    static constexpr QEvent::Type EventType = static_cast<QEvent::Type>(9021);
    RemoteControlDeviceSettingCBEvent()
        : QEvent(EventType)
    { }

    QString type;
    int value = 0;
};
