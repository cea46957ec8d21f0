#pragma once
#include "DynamicCoursewarePPTBaseEvent.h"

// A board broadcast from the teacher's side (the data is a JSON array).
class BoardPPTBroadcastEvent : public DynamicCoursewarePPTBaseEvent
{
public:
    static constexpr QEvent::Type EventType = static_cast<QEvent::Type>(9015);
    BoardPPTBroadcastEvent()
        : DynamicCoursewarePPTBaseEvent(EventType)
    { }
};
