#pragma once
#include <QEvent>

// This user was put out of the room.
class RoomUserKickOffCBEvent : public QEvent
{
public:
    static constexpr QEvent::Type EventType = static_cast<QEvent::Type>(9016);
    RoomUserKickOffCBEvent()
        : QEvent(EventType)
    { }
};
