/*
 * Offers a choice of microphone and camera and reports it by signal. The current devices come in
 * through the constructor, device lists and camera events through the two slots, and preview
 * frames through captureVideoDataSetting. The result leaves through signal_applySetting or
 * signal_cancelSetting, so the owner has to connect both to learn how the dialog ended.
 */
#pragma once
#include "CDialogBase.h"
#include "CameraListInfo.h"
#include "DeviceBase.h"
#include "MicListInfo.h"
#include "NaClassType.h"

#include <string>

class QPushButton;
class QVBoxLayout;
class QStackedWidget;
class SettingMicrophone;
class SettingSpeaker;
class SettingVideo;
class WindowHandler;

// The device settings of the class: microphone, video (with a live preview) and speaker tabs. The choices are
// handed back on OK; the dialog stores nothing.
class DialogDeviceSetting : public CDialogBase
{
    Q_OBJECT
public:
    // isCamError without isMicError makes the dialog move to the video tab; otherwise it starts on
    // the microphone.
    DialogDeviceSetting(
        QWidget* parent, const DeviceBase& camera, const DeviceBase& mic, bool isCamError, bool isMicError);
    ~DialogDeviceSetting() override;

    void setPicture(bool boy, NaClassType type);
    // One preview frame of size bytes; the buffer changes owner (the pointer is nulled).
    void captureVideoDataSetting(char*& data, int width, int height, unsigned size);

    // The pages are children of the dialog, so these pointers must not outlive it.
    SettingMicrophone* microphonePage() const { return m_mic; }
    SettingVideo* videoPage() const { return m_video; }
    SettingSpeaker* speakerPage() const { return m_speaker; }
    QStackedWidget* stackedWidget() const { return m_stack; }
    QPushButton* micTab() const { return m_tabMic; }
    QPushButton* videoTab() const { return m_tabVideo; }
    QPushButton* speakerTab() const { return m_tabSpeaker; }
    QPushButton* ensureButton() const { return m_ensure; }
    WindowHandler* windowHandler() const { return m_handler; }

public slots:
    void slot_getDeviceListInfo(CameraListInfo cameraList, MicListInfo micList);
    void slot_openVideoResultForSetting(std::string type);

signals:
    // Sent after the dialog is hidden, with both devices, whether or not the user changed them.
    void signal_applySetting(DeviceBase video, DeviceBase mic);
    // Comes from the caption's close button; calling close() on the dialog does not send it.
    void signal_cancelSetting();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, long* result) override;

private:
    void buildForm();
    void onEnsure();

    // buildForm fills the layout, stack, tabs and OK button; the constructor then creates the
    // handler and the pages.
    WindowHandler* m_handler = nullptr;
    QVBoxLayout* m_rootLayout = nullptr;
    QStackedWidget* m_stack = nullptr;
    QPushButton* m_tabMic = nullptr;
    QPushButton* m_tabVideo = nullptr;
    QPushButton* m_tabSpeaker = nullptr;
    QPushButton* m_ensure = nullptr;
    SettingMicrophone* m_mic = nullptr;
    SettingVideo* m_video = nullptr;
    SettingSpeaker* m_speaker = nullptr;
};
