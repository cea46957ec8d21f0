#pragma once
#include "CDialogBase.h"
#include "CameraListInfo.h"
#include "DeviceBase.h"
#include "MicListInfo.h"
#include "NaClassType.h"

#include <string>

// The device-settings dialog. Least form until the real dialog arrives here.
class DialogDeviceSetting : public CDialogBase
{
    Q_OBJECT
public:
    DialogDeviceSetting(QWidget* parent, DeviceBase video, DeviceBase mic, bool isCamError, bool isMicError);

    void setPicture(bool isMale, NaClassType line);
    void captureVideoDataSetting(char*& picture, int width, int height);

public slots:
    void slot_getDeviceListInfo(CameraListInfo cameraList, MicListInfo micList);
    void slot_openVideoResultForSetting(std::string type);

signals:
    void signal_applySetting(DeviceBase video, DeviceBase mic);
    void signal_cancelSetting();

private:
    DeviceBase m_video;
    DeviceBase m_mic;
};
