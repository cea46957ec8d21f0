#pragma once
#include <QEvent>
#include <string>

// The signalling channel has entered the room; carries the user-information text.
class Signal_EnterRoomSucEvent : public QEvent
{
public:
    static constexpr QEvent::Type EventType = static_cast<QEvent::Type>(9000);
    Signal_EnterRoomSucEvent()
        : QEvent(EventType)
    { }

    std::string data;
};
