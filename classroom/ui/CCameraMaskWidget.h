#pragma once
#include "DeviceStatus.h"

#include <QWidget>

class QPushButton;

// The controls over the student's video: the camera button, the settings button and the volume. Least form until
// the real mask arrives here.
class CCameraMaskWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CCameraMaskWidget(QWidget* parent = nullptr);

    void addShowBtnAttachWidget(QWidget* widget);
    void refreshUIByDeviceStatus(DeviceStatus status);
    void refreshVolume(int volume);

    DeviceStatus shownStatus() const { return m_status; }
    int volume() const { return m_volume; }
    QPushButton* cameraButton() const { return m_camera; }
    QPushButton* settingButton() const { return m_setting; }

signals:
    void signal_openCamera();
    void signal_setCamera();

private:
    DeviceStatus m_status = DEVICE_STATUS_CLOSED;
    int m_volume = 0;
    QWidget* m_bottom;
    QPushButton* m_camera;
    QPushButton* m_setting;
};
