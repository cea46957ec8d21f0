/*
 * Chooses, opens and tracks the camera and microphone of the class. A device list runs through the
 * same choice for both, which asks OrvaleWrapper to open a device; the outcome comes back as a
 * type string in the two result slots, which update the status. Failures are collected in
 * m_cameraError and m_micError until showDeviceOpenError turns them into one notice. Status
 * changes also release code that waits for a device to close, such as a switch made from the
 * settings dialog.
 */
#include "ClassRoom.h"

#include "CCameraMaskWidget.h"
#include "CLocalConfig.h"
#include "CameraOpenError.h"
#include "ClassVideoWidget.h"
#include "DialogDeviceSetting.h"
#include "LocalCameraDefaultWidget.h"
#include "OrvaleWrapper.h"
#include "Ui_ClassRoom.h"

#include <QPointer>
#include <QStackedWidget>

namespace {

// The states in which the old device no longer counts as open. Unavailable belongs here because a
// closed microphone is reported that way.
bool endsAWait(DeviceStatus status)
{
    return status == DEVICE_STATUS_CLOSED || status == DEVICE_STATUS_OPENING || status == DEVICE_STATUS_UNAVAILABLE;
}

// One device's part of a new list: an open device that vanished is dropped (saved empty and closed); a device
// asked for or unavailable is chosen again (the remembered name first, else the first device) and opened.
template <typename List, typename Close, typename Open, typename Save, typename SetStatus>
void chooseDevice(const List& list, DeviceStatus status, __tagDeviceBase& current, bool& error, bool openAllowed,
    Close close, Open open, Save save, SetStatus setStatus)
{
    // With "A" open and a new list of B and C, the saved name is emptied and A closed, then the
    // code below picks, saves and opens B. With an empty list it ends after closing, without an
    // error.
    if (status == DEVICE_STATUS_OPEN && !list.find(current.name)) {
        current = __tagDeviceBase();
        save(QString());
        setStatus(DEVICE_STATUS_UNAVAILABLE);
        // status is a copy, so it must follow setStatus by hand; otherwise no replacement would be
        // chosen in this pass.
        status = DEVICE_STATUS_UNAVAILABLE;
        close();
    }
    const bool asked = status == DEVICE_STATUS_OPEN_ASKED;
    if (!asked && !(status == DEVICE_STATUS_UNAVAILABLE && !list.devices.empty()))
        return;
    // Reached only by a device that was asked for: an unavailable one with an empty list has
    // returned above, so a missing device is not reported again with each list.
    if (list.devices.empty()) {
        setStatus(DEVICE_STATUS_UNAVAILABLE);
        error = true;
        return;
    }
    bool found = false;
    if (!current.name.isEmpty()) {
        for (const auto& device : list.devices) {
            if (device->name == current.name) {
                // The id is taken from the list because just the name is remembered between runs.
                // Among equal names the first one wins.
                current.id = device->id;
                found = true;
                break;
            }
        }
    }
    if (!found) {
        current = { list.devices.front()->name, list.devices.front()->id };
        save(current.name);
    }
    // When opening is not allowed, the choice and the saved name are still updated, but the status
    // stays as it was.
    if (openAllowed) {
        setStatus(DEVICE_STATUS_OPENING);
        open(current);
    }
}

} // namespace

void ClassRoom::showDeviceOpenError()
{
    // A notice still shown keeps naming what it named: the microphone's and the camera's open errors arrive one
    // after the other, and the second must not hide the first.
    if (m_cameraOpenError) {
        // The shown notice remembers its errors as properties. If it names the microphone and the
        // camera fails next, the microphone is read back from it and the text changes to name
        // both.
        m_cameraError = m_cameraError || m_cameraOpenError->property("cam_error").toBool();
        m_micError = m_micError || m_cameraOpenError->property("mic_error").toBool();
    } else {
        m_cameraOpenError = new CameraOpenError(this);
        m_cameraOpenError->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_cameraOpenError, &CameraOpenError::signal_setting, this,
            [this](bool cam, bool mic) { slot_btnSetting_clicked(cam, mic); });
        // The notice deletes itself on closing, so the pointer is forgotten when it finishes or is
        // destroyed in some other way.
        auto forget = [this] { m_cameraOpenError = nullptr; };
        connect(m_cameraOpenError, &QDialog::finished, this, forget);
        connect(m_cameraOpenError, &QObject::destroyed, this, forget);
    }
    m_cameraOpenError->setProperty("cam_error", m_cameraError);
    m_cameraOpenError->setProperty("mic_error", m_micError);
    if (!m_cameraError)
        m_cameraOpenError->setMicText();
    else if (m_micError)
        m_cameraOpenError->setMicAndCameraText();
    else
        m_cameraOpenError->setCameraText();
    m_cameraOpenError->show();
    // From here the notice holds the errors; flags left set would show up again in a later,
    // unrelated notice.
    m_cameraError = false;
    m_micError = false;
}

void ClassRoom::SetVideoStatus(DeviceStatus status)
{
    // Stored before the signal, so that waiting code woken by it already reads the new status.
    m_videoStatus = status;
    if (endsAWait(status))
        emit signal_Waiting_CloseVideo_Finished();
    if (m_cameraMaskWidget)
        m_cameraMaskWidget->refreshUIByDeviceStatus(status);
}

void ClassRoom::SetMicStatus(DeviceStatus status)
{
    m_micStatus = status;
    if (endsAWait(status))
        emit signal_Waiting_CloseMic_Finished();
}

void ClassRoom::slot_getDeviceListInfo(CameraListInfo cameraList, MicListInfo micList)
{
    m_cameraList = cameraList;
    m_micList = micList;
    // Creating the settings dialog sets m_settingOpening; the next list then updates the choice
    // without opening devices. The flag is cleared at the end, so it covers a single list.
    const bool openAllowed = !m_settingOpening;
    CLocalConfig* config = CLocalConfig::ShareInstance();
    chooseDevice(
        m_micList, m_micStatus, m_curMic, m_micError, openAllowed, [] { OrvaleWrapper::CloseAudioLocal(); },
        [](const __tagDeviceBase& d) { OrvaleWrapper::OpenAudioLocal(d); },
        [config](const QString& name) { config->saveCurMicName(name); }, [this](DeviceStatus s) { SetMicStatus(s); });
    chooseDevice(
        m_cameraList, m_videoStatus, m_curCamera, m_cameraError, openAllowed, [] { OrvaleWrapper::CloseVideoLocal(); },
        [](const __tagDeviceBase& d) { OrvaleWrapper::OpenVideoLocal(d); },
        [config](const QString& name) { config->saveCurCameraName(name); },
        [this](DeviceStatus s) { SetVideoStatus(s); });
    // A pending remote request gets the list together with the choice just made, and clearing its
    // ids means it is answered once. In that case no notice appears, and error flags stay set for
    // the next one.
    if (!m_remoteControlUid.isEmpty()) {
        OrvaleWrapper::SendRemoteControlDevicelist(
            m_remoteControlLocalId, m_remoteControlUid, m_cameraList, m_micList, m_curCamera, m_curMic);
        m_remoteControlUid.clear();
        m_remoteControlLocalId.clear();
    } else if (m_cameraError || m_micError) {
        showDeviceOpenError();
    }
    m_settingOpening = false;
}

void ClassRoom::slot_openVideoResult(const std::string& type)
{
    if (type == "CAPTURE_CAMEAR_OPEN") {
        SetVideoStatus(DEVICE_STATUS_OPEN);
        ui->localOpengl->ClearVideoFrame();
    } else if (type == "BRENZO_CMD_CAMERA_OPEN_ERROR" || type == "CAPTURE_CAMEAR_OPEN_ERROR") {
        SetVideoStatus(DEVICE_STATUS_UNAVAILABLE);
        // The flag must be set before the call, which builds its text from it.
        m_cameraError = true;
        showDeviceOpenError();
    } else if (type == "CAPTURE_CAMEAR_CLOSE") {
        // A close report must not turn an unavailable camera into a closed one: chooseDevice picks
        // again only for unavailable or asked devices.
        if (m_videoStatus != DEVICE_STATUS_UNAVAILABLE) {
            SetVideoStatus(DEVICE_STATUS_CLOSED);
            ui->stackedWidgetLocalVideo->setCurrentWidget(ui->localDefault);
        }
    }
}

void ClassRoom::slot_openAudioResult(const std::string& type)
{
    if (type == "CAPTURE_MICPHONE_OPEN") {
        SetMicStatus(DEVICE_STATUS_OPEN);
    } else if (type == "CAPTURE_MICPHONE_OPEN_ERROR") {
        m_micError = true;
        SetMicStatus(DEVICE_STATUS_UNAVAILABLE);
        showDeviceOpenError();
    } else if (type == "CAPTURE_MICPHONE_CLOSE") {
        // Unlike the camera, a closed microphone becomes unavailable, so the next list that has
        // devices chooses and opens one again.
        if (m_micStatus != DEVICE_STATUS_UNAVAILABLE)
            SetMicStatus(DEVICE_STATUS_UNAVAILABLE);
    }
}

void ClassRoom::slot_btnSetting_clicked(bool isCamError, bool isMicError)
{
    if (!m_deviceSetting) {
        // Needed before the queued connection below, which has to copy its DeviceBase arguments.
        qRegisterMetaType<DeviceBase>("DeviceBase");
        m_settingOpening = true;
        m_deviceSetting = new DialogDeviceSetting(this, m_curCamera, m_curMic, isCamError, isMicError);
        m_deviceSetting->setPicture(m_studentIsMale, m_lineType);
        m_deviceSetting->setAttribute(Qt::WA_DeleteOnClose);
        connect(this, &ClassRoom::signal_getDeviceList, m_deviceSetting, &DialogDeviceSetting::slot_getDeviceListInfo);
        connect(this, &ClassRoom::signal_openVideoResultForSetting, m_deviceSetting,
            &DialogDeviceSetting::slot_openVideoResultForSetting);
        // Each switch waits in a nested loop, in which the class can end and the screen go: the second one runs
        // only while the screen exists and was not stopped.
        connect(
            m_deviceSetting, &DialogDeviceSetting::signal_applySetting, this,
            [this](DeviceBase video, DeviceBase mic) {
                if (m_deviceSetting)
                    m_deviceSetting->close();
                m_deviceSetting = nullptr;
                QPointer<ClassRoom> self(this);
                // 0 selects the camera and 1 the microphone. The guard is tested after the first
                // switch, because the screen may be destroyed while that one waits.
                if (switchCurrentDevice(video, 0, true) && self)
                    switchCurrentDevice(mic, 1, true);
            },
            Qt::QueuedConnection);
        connect(
            m_deviceSetting, &DialogDeviceSetting::signal_cancelSetting, this,
            [this] {
                m_deviceSetting = nullptr;
                QPointer<ClassRoom> self(this);
                // Cancelling applies the current devices again, but just those that are open. If
                // the camera is not open the switch is skipped and the microphone still gets its
                // turn; if its switch fails or the screen is gone, nothing more is touched.
                if (m_videoStatus == DEVICE_STATUS_OPEN && (!switchCurrentDevice(m_curCamera, 0, true) || !self))
                    return;
                if (m_micStatus == DEVICE_STATUS_OPEN)
                    switchCurrentDevice(m_curMic, 1, true);
            },
            Qt::QueuedConnection);
        auto forget = [this] { m_deviceSetting = nullptr; };
        connect(m_deviceSetting, &QDialog::finished, this, forget);
        connect(m_deviceSetting, &QObject::destroyed, this, forget);
    }
    m_deviceSetting->show();
}
