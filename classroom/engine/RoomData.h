#pragma once
#include <QString>

// The room's authorization information.
struct RoomData
{
    QString courseTitle;
    QString nickname;
    bool roomVideo = false;
    bool chatAvaliable = false;
};
