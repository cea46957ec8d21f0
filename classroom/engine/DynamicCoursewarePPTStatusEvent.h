/*
 * Adds only type number 9012 to the courseware base event, whose inherited data field holds the
 * payload.
 */
#pragma once
#include "DynamicCoursewarePPTBaseEvent.h"

// Courseware command "statusSet".
class DynamicCoursewarePPTStatusEvent : public DynamicCoursewarePPTBaseEvent
{
public:
    static constexpr QEvent::Type EventType = static_cast<QEvent::Type>(9012);
    DynamicCoursewarePPTStatusEvent()
        : DynamicCoursewarePPTBaseEvent(EventType)
    { }
};
