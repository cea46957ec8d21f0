#pragma once
#include "DeviceStatus.h"

#include <QMap>
#include <QWidget>

class LocalCameraPushButton;
class QLabel;
class QVolumeProgressBar;

// Lies over the student's camera area: a "REC" marker and the microphone level while the camera is on, and a
// bottom bar (camera on/off, settings) while the pointer is over the area or any widget attached to it.
class CCameraMaskWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CCameraMaskWidget(QWidget* parent = nullptr);
    ~CCameraMaskWidget() override;

    // The bottom bar also shows while the pointer is over this widget.
    void addShowBtnAttachWidget(QWidget* widget);
    void refreshUIByDeviceStatus(DeviceStatus status);
    // level: the average of the last audio levels (0..2500).
    void refreshVolume(int level);
    void autoShowBottomBtns();

    DeviceStatus shownStatus() const { return m_status; }
    int volume() const;
    LocalCameraPushButton* cameraButton() const { return m_camera; }
    LocalCameraPushButton* settingButton() const { return m_setting; }
    QWidget* bottomBar() const { return m_bottom; }
    QVolumeProgressBar* volumeBar() const { return m_volume; }
    QWidget* recDot() const { return m_recDot; }
    QLabel* recLabel() const { return m_recLabel; }
    QWidget* shadeMarker() const { return m_shade; }

signals:
    void signal_openCamera();
    void signal_setCamera();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateShape();

    DeviceStatus m_status = DEVICE_STATUS_CLOSED;
    QWidget* m_shade;
    QWidget* m_recDot;
    QLabel* m_recLabel;
    QVolumeProgressBar* m_volume;
    QWidget* m_bottom;
    LocalCameraPushButton* m_camera;
    LocalCameraPushButton* m_setting;
    QMap<QWidget*, bool> m_attached;
};
