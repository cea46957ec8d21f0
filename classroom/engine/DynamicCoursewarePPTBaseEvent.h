#pragma once
#include <QEvent>
#include <QString>

// Common base of the courseware command events: the SDK message's "data" as JSON text.
class DynamicCoursewarePPTBaseEvent : public QEvent
{
public:
    explicit DynamicCoursewarePPTBaseEvent(QEvent::Type type)
        : QEvent(type)
    { }

    QString data;
};
