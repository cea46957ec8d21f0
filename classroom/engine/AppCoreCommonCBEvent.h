#pragma once
#include <QEvent>
#include <string>

// A core message (initialisation, server, room enter or exit, destroy results).
class AppCoreCommonCBEvent : public QEvent
{
public:
    static constexpr QEvent::Type EventType = static_cast<QEvent::Type>(10001);
    AppCoreCommonCBEvent()
        : QEvent(EventType)
    { }

    std::string type;
    std::string data;
};
