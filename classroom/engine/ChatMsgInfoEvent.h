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
};
