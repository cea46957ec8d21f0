#include "ClassRoom.h"

void ClassRoom::showDeviceOpenError()
{
    // The device error notice arrives here with the local devices.
}

void ClassRoom::SetVideoStatus(DeviceStatus status)
{
    // The camera status rule arrives here with the local devices.
    Q_UNUSED(status);
}

void ClassRoom::SetMicStatus(DeviceStatus status)
{
    // The microphone status rule arrives here with the local devices.
    Q_UNUSED(status);
}

void ClassRoom::slot_getDeviceListInfo(CameraListInfo cameraList, MicListInfo micList)
{
    // The device choice arrives here with the local devices.
    Q_UNUSED(cameraList);
    Q_UNUSED(micList);
}

void ClassRoom::slot_openVideoResult(const std::string& type)
{
    // Camera results arrive here with the local devices.
    Q_UNUSED(type);
}

void ClassRoom::slot_openAudioResult(const std::string& type)
{
    // Microphone results arrive here with the local devices.
    Q_UNUSED(type);
}

void ClassRoom::slot_btnSetting_clicked(bool isCamError, bool isMicError)
{
    // The device-settings dialog arrives here with the local devices.
    Q_UNUSED(isCamError);
    Q_UNUSED(isMicError);
}
