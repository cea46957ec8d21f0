#pragma once
#include <QEvent>
#include <QString>

// Own-line courseware status (the message's JSON text).
class DynamicCoursewarePPTStatusEvent_bz : public QEvent
{
public:
    static constexpr QEvent::Type EventType = static_cast<QEvent::Type>(9112);
    DynamicCoursewarePPTStatusEvent_bz()
        : QEvent(EventType)
    { }

    QString status;
};
