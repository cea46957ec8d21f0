#pragma once
#include "PPTData.h"

#include <QEvent>

// Show this page of a static slide document.
class DisplayPPTInfoEvent : public QEvent
{
public:
    static constexpr QEvent::Type EventType = static_cast<QEvent::Type>(9009);
    DisplayPPTInfoEvent()
        : QEvent(EventType)
    { }

    PPTData slide;
};
