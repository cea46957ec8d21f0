#pragma once
#include <QEvent>
#include <QString>

// Show interactive courseware instead of slide images.
class DisplayDynamicCoursewareInfoEvent : public QEvent
{
public:
    static constexpr QEvent::Type EventType = static_cast<QEvent::Type>(9011);
    DisplayDynamicCoursewareInfoEvent()
        : QEvent(EventType)
    { }

    QString slideUrl;
    QString docId;
    int pageIndex = 0;
};
