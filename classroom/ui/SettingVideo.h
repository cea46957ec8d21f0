#pragma once
#include "CameraListInfo.h"
#include "DeviceBase.h"
#include "DeviceStatus.h"
#include "NaClassType.h"

#include <QWidget>

class ClassVideoWidget;
class CustomCombox;
class QLabel;
class QStackedWidget;

// The device settings' video page: the camera list and a live preview of the chosen camera, opened in the SDK's
// settings role. A camera chosen while another one's preview is open waits until that one has closed.
class SettingVideo : public QWidget
{
    Q_OBJECT
public:
    explicit SettingVideo(QWidget* parent = nullptr);
    ~SettingVideo() override;

    void setPicture(bool boy, NaClassType type);
    void setCurrentId(const DeviceBase& device) { m_current = device; }
    // Closes the preview camera and copies the current camera out.
    void curDevice(DeviceBase& device);
    void RefreshVideoList(const CameraListInfo& list);
    void SetVideoStatus(DeviceStatus status);
    void swtichVideoView(bool hasVideo);
    // One preview frame of size bytes; the widget takes the buffer over (the pointer is nulled).
    void CaptureVideoData(char*& data, int width, int height, unsigned size);

    DeviceStatus videoStatus() const { return m_status; }
    const DeviceBase& currentDevice() const { return m_current; }
    const DeviceBase& pendingDevice() const { return m_pending; }
    CustomCombox* videoList() const { return m_list; }
    QStackedWidget* stackedWidget() const { return m_stack; }
    QLabel* videoLabel() const { return m_labelVideo; }
    QLabel* warningLabel() const { return m_labelWarning; }
    QWidget* videoPicture() const { return m_picture; }
    ClassVideoWidget* preview() const { return m_preview; }

private:
    void chooseCamera(const DeviceBase& device);
    void openPreview(const DeviceBase& device);
    void closeForPending(const DeviceBase& device);

    DeviceBase m_current;
    DeviceBase m_pending;
    DeviceStatus m_status = DEVICE_STATUS_CLOSED;
    NaClassType m_lineType = NA_CLASS_TYPE_DBY;

    QStackedWidget* m_stack;
    QWidget* m_videoEmpty;
    QWidget* m_picture;
    ClassVideoWidget* m_preview;
    QLabel* m_labelWarning;
    QLabel* m_labelVideo;
    CustomCombox* m_list;
};
