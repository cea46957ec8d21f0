/*
 * Carries one report of cameras and microphones through Qt's event system, both lists held by
 * value beside a JSON text.
 */
#pragma once
#include "CameraListInfo.h"
#include "MicListInfo.h"

#include <QEvent>
#include <string>

// The SDK's device lists.
class DeviceListCBEvent : public QEvent
{
public:
    static constexpr QEvent::Type EventType = static_cast<QEvent::Type>(10006);
    DeviceListCBEvent()
        : QEvent(EventType)
    { }

    __tagCameraListInfo cameras;
    __tagMicListInfo microphones;
    std::string json;
};
