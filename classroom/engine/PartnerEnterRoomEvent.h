/*
 * Custom Qt event that hands one RoomMemberData to its receiver; the sender fills member after
 * construction.
 */
#pragma once
#include "RoomMemberData.h"

#include <QEvent>

// A participant entered the room.
class PartnerEnterRoomEvent : public QEvent
{
public:
    static constexpr QEvent::Type EventType = static_cast<QEvent::Type>(9007);
    PartnerEnterRoomEvent()
        : QEvent(EventType)
    { }

    RoomMemberData member;
};
