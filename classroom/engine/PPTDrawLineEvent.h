#pragma once
#include "VPoint.h"

#include <QEvent>
#include <QList>

// The teacher drew a stroke on the slide; the flag goes with the stroke to the slide view.
class PPTDrawLineEvent : public QEvent
{
public:
    static constexpr QEvent::Type EventType = static_cast<QEvent::Type>(9002);
    PPTDrawLineEvent()
        : QEvent(EventType)
    { }

    QList<VPoint> points;
    bool flag = false;
};
