/*
 * Counterpart of the entering event, with its own type number so that receivers can tell them
 * apart.
 */
#pragma once
#include "RoomMemberData.h"

#include <QEvent>

// A participant left the room.
class PartnerLeaveRoomEvent : public QEvent
{
public:
    static constexpr QEvent::Type EventType = static_cast<QEvent::Type>(9008);
    PartnerLeaveRoomEvent()
        : QEvent(EventType)
    { }

    RoomMemberData member;
};
