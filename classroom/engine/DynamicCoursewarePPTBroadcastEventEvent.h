/*
 * Adds only type number 9014 to the courseware base event; the payload stays in the inherited data
 * field.
 */
#pragma once
#include "DynamicCoursewarePPTBaseEvent.h"

// Courseware command "broadcastEvent".
class DynamicCoursewarePPTBroadcastEventEvent : public DynamicCoursewarePPTBaseEvent
{
public:
    static constexpr QEvent::Type EventType = static_cast<QEvent::Type>(9014);
    DynamicCoursewarePPTBroadcastEventEvent()
        : DynamicCoursewarePPTBaseEvent(EventType)
    { }
};
