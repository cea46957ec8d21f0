#pragma once
#include <QEvent>
#include <QString>

// The teacher's side asks for remote device control.
class RemoteControlRequestCBEvent : public QEvent
{
public:
    static constexpr QEvent::Type EventType = static_cast<QEvent::Type>(9020);
    RemoteControlRequestCBEvent()
        : QEvent(EventType)
    { }

    QString uid;
    QString localId;
};
