#pragma once
#include "RoomData.h"

#include <QDateTime>
#include <QEvent>

// The SDK fetched the room's authorization information.
class Orvale_AuthInfoFetchedEvent : public QEvent
{
public:
    static constexpr QEvent::Type EventType = static_cast<QEvent::Type>(10000);
    Orvale_AuthInfoFetchedEvent()
        : QEvent(EventType)
    { }

    RoomData room;
    QDateTime serverTime;
};
