/*
 * Adds only type number 9013 to the courseware base event; the payload stays in the inherited data
 * field.
 */
#pragma once
#include "DynamicCoursewarePPTBaseEvent.h"

// Courseware command "retrieveStatus".
class DynamicCoursewarePPTRetrieveEvent : public DynamicCoursewarePPTBaseEvent
{
public:
    static constexpr QEvent::Type EventType = static_cast<QEvent::Type>(9013);
    DynamicCoursewarePPTRetrieveEvent()
        : DynamicCoursewarePPTBaseEvent(EventType)
    { }
};
