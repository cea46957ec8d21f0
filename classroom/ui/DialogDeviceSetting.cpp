#include "DialogDeviceSetting.h"

DialogDeviceSetting::DialogDeviceSetting(
    QWidget* parent, DeviceBase video, DeviceBase mic, bool isCamError, bool isMicError)
    : CDialogBase(parent)
    , m_video(std::move(video))
    , m_mic(std::move(mic))
{
    Q_UNUSED(isCamError);
    Q_UNUSED(isMicError);
}

void DialogDeviceSetting::setPicture(bool isMale, NaClassType line)
{
    Q_UNUSED(isMale);
    Q_UNUSED(line);
}

void DialogDeviceSetting::captureVideoDataSetting(char*& picture, int width, int height)
{
    Q_UNUSED(width);
    Q_UNUSED(height);
    delete[] picture;
    picture = nullptr;
}

void DialogDeviceSetting::slot_getDeviceListInfo(CameraListInfo cameraList, MicListInfo micList)
{
    Q_UNUSED(cameraList);
    Q_UNUSED(micList);
}

void DialogDeviceSetting::slot_openVideoResultForSetting(std::string type)
{
    Q_UNUSED(type);
}
