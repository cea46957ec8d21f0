#pragma once
#include <QString>

// One participant of the room.
struct RoomMemberData
{
    QString username;
    QString uid;
    int role = 0;
    bool online = false;
};
