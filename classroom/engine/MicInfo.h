#pragma once
#include "DeviceBase.h"

// One microphone: display name and device id.
struct __tagMicInfo : public __tagDeviceBase
{
};
