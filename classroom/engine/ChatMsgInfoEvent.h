#pragma once
#include "ChatMsgData.h"

#include <QEvent>
#include <vector>

// Chat messages arrived.
class ChatMsgInfoEvent : public QEvent
{
public:
    static constexpr QEvent::Type EventType = static_cast<QEvent::Type>(9010);
    ChatMsgInfoEvent()
        : QEvent(EventType)
    { }

    std::vector<ChatMsgData> messages;
    bool wholeRoom = false; // the room's whole chat (history or snapshot on entry), not new lines
};
