#pragma once
#include <QEvent>
#include <string>

// An audio level report (no samples travel).
class AudioDataCBEvent : public QEvent
{
public:
    static constexpr QEvent::Type EventType = static_cast<QEvent::Type>(10004);
    AudioDataCBEvent()
        : QEvent(EventType)
    { }

    std::string type;
    unsigned size = 0;
    unsigned volume = 0;
};
