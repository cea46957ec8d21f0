/*
 * Handles what happens during a class: members coming and going, chat, the teacher's dialogs,
 * remote help with devices, and incoming video and sound. Shared state ties the handlers together.
 * m_remoteVideoStatus, the frame age and the watch timer decide whether the teacher's picture or
 * the default page is shown, while the device lists and the stored uid serve remote control.
 * Device choices made remotely end in switchCurrentDevice, which can run a nested event loop, so
 * other handlers here may run before it returns.
 */
#include "ClassRoom.h"

#include "AudioDataCBEvent.h"
#include "BoardPPTBroadcastEvent.h"
#include "CCameraMaskWidget.h"
#include "CLocalConfig.h"
#include "CLocalLog.h"
#include "ChatBox.h"
#include "ChatMsgInfoEvent.h"
#include "ClassRoomClock.h"
#include "ClassVideoWidget.h"
#include "DeviceOpenCBEvent.h"
#include "DialogDeviceSetting.h"
#include "DialogMessageBox.h"
#include "DialogRemoteCheckSpeaker.h"
#include "DialogRoomUserKickOff.h"
#include "LocalCameraDefaultWidget.h"
#include "OrvaleWrapper.h"
#include "PartnerEnterRoomEvent.h"
#include "PartnerLeaveRoomEvent.h"
#include "RemoteCameraMaskWidget.h"
#include "RemoteControlDeviceSettingCBEvent.h"
#include "RemoteControlRequestCBEvent.h"
#include "TeacherDeviceOpenCBEvent.h"
#include "Ui_ClassRoom.h"
#include "VideoDataCBEvent.h"
#include "reportLog.h"

#include <QDebug>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QVariantMap>

namespace {

constexpr qint64 RemoteVideoWatchMs = 5000;
constexpr qint64 VolumeRefreshMs = 150;
// Dynamic property of the screen: uid -> true for every uid the student allowed to control the devices.
constexpr const char* RemoteControlUids = "remote_control_uids";

// The comparison is exact, spelling included, so these strings must match the sender's letter for
// letter. Failures count as results too, and the receiving slot tells them apart by the same
// string.
bool isCameraResult(const std::string& type)
{
    return type == "CAPTURE_CAMEAR_OPEN" || type == "BRENZO_CMD_CAMERA_OPEN_ERROR"
        || type == "CAPTURE_CAMEAR_OPEN_ERROR" || type == "CAPTURE_CAMEAR_CORED_ERROR"
        || type == "CAPTURE_CAMEAR_CLOSE";
}

bool isMicrophoneResult(const std::string& type)
{
    return type == "CAPTURE_MICPHONE_OPEN" || type == "CAPTURE_MICPHONE_OPEN_ERROR" || type == "CAPTURE_MICPHONE_CLOSE";
}

} // namespace

// An online teacher only changes the default page's status; the picture itself waits for video
// frames. A student's name becomes the class alias, whether or not that student is marked online.
void ClassRoom::OnPartnerEnterRoomEvent(QEvent* event)
{
    const RoomMemberData& member = static_cast<PartnerEnterRoomEvent*>(event)->member;
    qDebug().noquote() << QString::asprintf("\n-------------partner(%d) enter room---------------\n", member.role);
    if (member.role == MEMBER_ROLE_TEACHER && member.online)
        ui->remoteDefault->refreshOnlineStatus(true);
    else if (member.role == MEMBER_ROLE_STUDENT)
        m_classInfo.alias = member.username;
}

void ClassRoom::OnPartnerLeaveRoomEvent(QEvent* event)
{
    const RoomMemberData& member = static_cast<PartnerLeaveRoomEvent*>(event)->member;
    qDebug().noquote() << QString::asprintf("\n-------------partner(%d) leave room---------------\n", member.role);
    if (member.role != MEMBER_ROLE_TEACHER || member.online)
        return;
    // Stopped first, so that a watch armed by the last frames doesn't run out after the teacher
    // has gone.
    m_remoteVideoTimer.stop();
    ui->remoteDefault->refreshOnlineStatus(false);
    ui->stackedWidgetRemoteVideo->setCurrentWidget(ui->remoteDefault);
    m_remoteCameraMaskWidget->hide();
}

// For a whole-room chat, showRoomChat does the adding and returns where the new lines begin, so
// the loop only logs them: with 10 messages and a result of 8 it logs entries 8 and 9. Single
// messages start at 0 and are both logged and added.
void ClassRoom::OnClassChatMsgInfoEvent(QEvent* event)
{
    const auto* chat = static_cast<ChatMsgInfoEvent*>(event);
    // The room's whole chat (each entry of the signalling line brings it) adds only the lines not shown yet.
    const std::size_t first = chat->wholeRoom ? m_chatBox->showRoomChat(chat->messages) : 0;
    for (std::size_t i = first; i < chat->messages.size(); ++i) {
        const ChatMsgData& message = chat->messages[i];
        qDebug().noquote() << "----------" << message.role << ", --msg--:" << message.msg.left(200);
        if (!chat->wholeRoom)
            m_chatBox->addMessage(message.msg, static_cast<MemberRole>(message.role));
    }
    reportLog::qos(QStringLiteral("app_chat"), QStringLiteral("ChatMsgEvent"));
}

// Opens the speaker question only for a JSON array of exactly four entries whose last is an object
// with "t" equal to "ST", such as [1,2,3,{"t":"ST"}]. Text that doesn't parse gives a null
// document and is ignored like other broadcasts.
void ClassRoom::OnBoardPPTBroadcastEvent(QEvent* event)
{
    const QJsonDocument document = QJsonDocument::fromJson(static_cast<BoardPPTBroadcastEvent*>(event)->data.toUtf8());
    const QJsonArray array = document.array();
    if (!document.isArray() || array.size() != 4 || array.at(3).toObject().value("t").toString() != "ST")
        return;
    // A new check replaces an open question. Closing the old dialog emits finished, which clears
    // the pointer before the new dialog takes its place.
    if (m_remoteCheckSpeaker)
        m_remoteCheckSpeaker->close();
    auto* dialog = new DialogRemoteCheckSpeaker(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_remoteCheckSpeaker = dialog;
    // The answer goes both into the student's own chat box and out to the room, as the same text.
    const auto answer = [this](const QString& click, const QString& text) {
        reportLog::localUIClicked(click);
        m_chatBox->addMessage(text, MEMBER_ROLE_STUDENT);
        m_chatBox->sendChatMsg(text);
    };
    connect(dialog, &DialogRemoteCheckSpeaker::signal_clickedBtnOk, this,
        [answer] { answer(QStringLiteral("can hear sound"), QStringLiteral("The student choose yes")); });
    connect(dialog, &DialogRemoteCheckSpeaker::signal_clickedBtnCancel, this,
        [answer] { answer(QStringLiteral("cannot hear sound"), QStringLiteral("The student choose no")); });
    // The dialog deletes itself on close, so the pointer must be dropped. The comparison keeps a
    // late finish of an older dialog from clearing the pointer to a newer one.
    const auto forget = [this, dialog] {
        if (m_remoteCheckSpeaker == dialog)
            m_remoteCheckSpeaker = nullptr;
    };
    connect(dialog, &QDialog::finished, this, forget);
    dialog->show();
}

void ClassRoom::OnRoomUserKickOffEvent(QEvent* event)
{
    Q_UNUSED(event);
    // The class is torn down at once, without waiting for the student's answer. A repeated
    // kick-off tears down again but opens no second dialog.
    slot_leaveClassResult();
    reportLog::qos(QStringLiteral("app_ui_na"), QStringLiteral("leave becase kickoff!"));
    if (m_roomUserKickOff)
        return;
    auto* dialog = new DialogRoomUserKickOff(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_roomUserKickOff = dialog;
    connect(dialog, &DialogRoomUserKickOff::signal_clickedBtnQuit, this, &ClassRoom::slot_btnLeaveRoom_clicked);
    connect(dialog, &DialogRoomUserKickOff::signal_clickedBtnRetry, this, &ClassRoom::reFreshClassRoom);
    const auto forget = [this, dialog] {
        if (m_roomUserKickOff == dialog)
            m_roomUserKickOff = nullptr;
    };
    connect(dialog, &QDialog::finished, this, forget);
    dialog->show();
}

// Both ids are stored before the list is requested, so even an immediate reply finds its
// recipient.
void ClassRoom::grantRemoteControl(const QString& uid, const QString& localId)
{
    // The device list that this asks for goes to the uid when it arrives.
    m_remoteControlUid = uid;
    m_remoteControlLocalId = localId;
    OrvaleWrapper::SendRemoteControlAnwser(uid, true);
    OrvaleWrapper::GetDeviceList();
}

// A uid allowed earlier is granted at once. Otherwise one question is shown at a time: a repeat
// from the same asker only updates its local id, and another asker's request is dropped with a log
// entry. A uid missing from the map reads as false and so has to be asked about.
void ClassRoom::OnRemoteControlRequestEvent(QEvent* event)
{
    const auto* request = static_cast<RemoteControlRequestCBEvent*>(event);
    if (property(RemoteControlUids).toMap().value(request->uid).toBool()) {
        grantRemoteControl(request->uid, request->localId);
        return;
    }
    if (m_remoteControlRequest) {
        // The shown question names its asker: a request of another party must not take over its answer.
        const QString asker = m_remoteControlRequest->property("remoteUID").toString();
        if (asker != request->uid) {
            reportLog::appLog(QStringLiteral("remote control request of %1 dropped: the question to %2 is shown")
                                  .arg(request->uid, asker));
            return;
        }
        // The buttons read the id from the dialog when clicked, so the grant uses the asker's
        // latest one.
        m_remoteControlRequest->setProperty("localID", request->localId);
        return;
    }
    auto* dialog = new DialogMessageBox(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_remoteControlRequest = dialog;
    dialog->setTitle(QStringLiteral("Notice"), QStringLiteral("提示"),
        QStringLiteral("border-image: url(:/new/icon/image/messagebox/ico_boradcast.png);"));
    dialog->setBtnText(QStringLiteral("确定"), QStringLiteral("再想想"));
    const QString asker
        = request->uid.startsWith(QLatin1String("admin")) ? QStringLiteral("Fireman") : QStringLiteral("老师");
    dialog->setText(QStringLiteral("是否允许%1协助您远程调试音频及视频？").arg(asker), QString());
    const auto forget = [this, dialog] {
        if (m_remoteControlRequest == dialog)
            m_remoteControlRequest = nullptr;
    };
    connect(dialog, &DialogMessageBox::signal_clickedBtnLeft, this, [this, dialog, forget] {
        reportLog::localUIClicked(QStringLiteral("allow remote control"));
        const QString uid = dialog->property("remoteUID").toString();
        // toMap returns a copy, so the changed map has to be written back. The permission lasts as
        // long as this screen object, and later requests of that uid skip the question.
        QVariantMap allowed = property(RemoteControlUids).toMap();
        allowed.insert(uid, true);
        setProperty(RemoteControlUids, allowed);
        grantRemoteControl(uid, dialog->property("localID").toString());
        forget();
    });
    // A refusal is sent but not remembered, so the next request of the same uid asks again.
    connect(dialog, &DialogMessageBox::signal_clickedBtnRight, this, [dialog, forget] {
        reportLog::localUIClicked(QStringLiteral("refuse remote control"));
        OrvaleWrapper::SendRemoteControlAnwser(dialog->property("remoteUID").toString(), false);
        forget();
    });
    connect(dialog, &QDialog::finished, this, forget);
    dialog->setProperty("remoteUID", request->uid);
    dialog->setProperty("localID", request->localId);
    if (m_deviceSetting)
        m_deviceSetting->close();
    dialog->show();
}

void ClassRoom::OnRemoteControlDeviceSettingEvent(QEvent* event)
{
    // The teacher picks a device by its place in the list last sent; volume, noise and mode settings are ignored.
    const auto* setting = static_cast<RemoteControlDeviceSettingCBEvent*>(event);
    const auto choose = [setting, this](const auto& devices, int kind) {
        // The range is checked while the value is still signed, since a negative one would turn
        // into a huge index in the cast. With three devices, 0 to 2 are valid and 3 is ignored.
        if (setting->value < 0 || setting->value >= static_cast<int>(devices.size()))
            return;
        const auto& device = devices[static_cast<size_t>(setting->value)];
        // Forced, so picking the current device reopens it. The screen may be deleted during this
        // call, so nothing after it may touch a member.
        switchCurrentDevice({ device->name, device->id }, kind, true);
    };
    if (setting->type == QLatin1String("CAM_IND"))
        choose(m_cameraList.devices, 0);
    else if (setting->type == QLatin1String("MIC_IND"))
        choose(m_micList.devices, 1);
}

void ClassRoom::OnDeviceOpenCBEvent(QEvent* event)
{
    // The class's own devices report in mode "preview", the settings dialog's preview in mode "setting".
    const auto* result = static_cast<DeviceOpenCBEvent*>(event);
    // Camera results have two receivers, chosen by mode. Microphone results are passed on only in
    // mode "preview", and any other mode is dropped.
    if (isCameraResult(result->type)) {
        if (result->mode == "preview")
            slot_openVideoResult(result->type);
        else if (result->mode == "setting")
            emit signal_openVideoResultForSetting(result->type);
    } else if (isMicrophoneResult(result->type) && result->mode == "preview") {
        slot_openAudioResult(result->type);
    }
}

// Routes a frame by its type: the teacher's picture, the settings preview, or, for any other type,
// the student's own picture. The event's buffer is handed on as a bare pointer with its size.
void ClassRoom::OnVideoDataCBEvent(QEvent* event)
{
    auto* frame = static_cast<VideoDataCBEvent*>(event);
    const bool ownLine = m_lineType == NA_CLASS_TYPE_OWN;
    const auto draw = [&](ClassVideoWidget* widget) {
        widget->DisplayVideoFrame(m_lineType, frame->data, frame->width, frame->height, frame->size);
    };
    if (frame->type == "CAPTURE_VIDEO_REMOTE_DATA") {
        if (ownLine) {
            // On the own line a frame itself proves that the teacher's video is on. On other lines
            // frames leave the status alone, and OnTeacherDeviceOpenEvent sets it.
            m_remoteVideoStatus = 3;
            // A frame only renews its age; the watch, once armed, looks at the age when it runs out.
            m_remoteFrameAge.start();
            // Started only when idle: restarting it here would push the timeout back with every
            // frame, while the watch is meant to run out and then check the age.
            if (!m_remoteVideoTimer.isActive())
                m_remoteVideoTimer.start(ClassRoomClock::delay(RemoteVideoWatchMs));
        }
        if (m_remoteVideoStatus == 3)
            ui->stackedWidgetRemoteVideo->setCurrentWidget(ui->remoteOpengl);
        draw(ui->remoteOpengl);
        // The teacher's first frame, and the first after the cover was hidden, show the cover.
        if (m_remoteCameraMaskWidget->isHidden()) {
            m_remoteCameraMaskWidget->show();
            CLocalLog::ShareInstance()->log("teacher video shown: %dx%d", frame->width, frame->height);
        }
    } else if (frame->type == "CAPTURE_VIDEO_SETTING_DATA") {
        // The settings dialog's preview; dropped while the dialog is closed.
        if (m_deviceSetting)
            m_deviceSetting->captureVideoDataSetting(frame->data, frame->width, frame->height, frame->size);
    } else {
        // The page is switched only once the camera counts as open, though the frame is drawn
        // either way. A late frame during closing thus can't bring the picture back to the front.
        if (m_videoStatus == DEVICE_STATUS_OPEN)
            ui->stackedWidgetLocalVideo->setCurrentWidget(ui->localOpengl);
        draw(ui->localOpengl);
    }
}

// Stores each level in a ring and shows the average at intervals. Each level overwrites the oldest
// one: in a ring of four holding 10, 20, 30 and 40, a new level of 50 replaces the 10 and the
// average goes from 25 to 35.
void ClassRoom::OnAudioDataCBEvent(QEvent* event)
{
    const auto* audio = static_cast<AudioDataCBEvent*>(event);
    constexpr int places = static_cast<int>(sizeof(m_volumeRing) / sizeof(m_volumeRing[0]));
    if (m_volumePlace >= places)
        m_volumePlace = 0;
    m_volumeRing[m_volumePlace++] = static_cast<int>(audio->volume);
    const qint64 now = ClassRoomClock::nowMs();
    // A negative time means that no level has come yet.
    if (m_volumeRefreshMs < 0) {
        m_volumeRefreshMs = now; // the first level starts the clock
        return;
    }
    // Levels arriving within the interval are still in the ring and count in the next refresh: at
    // 150 ms nothing is shown yet, at 151 ms it is.
    if (now - m_volumeRefreshMs <= VolumeRefreshMs)
        return;
    // Summed in 64 bits, so large levels can't overflow before the division.
    qint64 sum = 0;
    for (int level : m_volumeRing)
        sum += level;
    m_cameraMaskWidget->refreshVolume(static_cast<int>(sum / places));
    m_volumeRefreshMs = now;
}

// Opening clears the old picture but doesn't switch the page; the next remote frame does that,
// because the status is then 3. Closing hides the cover and shows the default page at once. An
// event marked invalid changes nothing.
void ClassRoom::OnTeacherDeviceOpenEvent(QEvent* event)
{
    const auto* device = static_cast<TeacherDeviceOpenCBEvent*>(event);
    if (!device->valid)
        return;
    if (device->open) {
        m_remoteVideoStatus = 3;
        ui->remoteOpengl->ClearVideoFrame();
    } else {
        m_remoteCameraMaskWidget->hide();
        m_remoteVideoStatus = 0;
        ui->stackedWidgetRemoteVideo->setCurrentWidget(ui->remoteDefault);
    }
}

// Decides whether the teacher's video has gone quiet. With an unscaled delay of 5000 ms and the
// last frame 2000 ms old, 3000 ms are left and the timer is set to that. With no time left, or a
// status other than 3, the default page returns.
void ClassRoom::slot_checkBZRemoteVideoClose()
{
    // A frame came within the watch's time: the watch runs again for what is left of it.
    const qint64 left = ClassRoomClock::delay(RemoteVideoWatchMs) - m_remoteFrameAge.elapsed();
    if (m_remoteFrameAge.isValid() && left > 0 && m_remoteVideoStatus == 3) {
        m_remoteVideoTimer.start(static_cast<int>(left));
        return;
    }
    ++m_remoteVideoWatchRuns;
    m_remoteCameraMaskWidget->hide();
    m_remoteVideoStatus = 0;
    ui->stackedWidgetRemoteVideo->setCurrentWidget(ui->remoteDefault);
    m_remoteVideoTimer.stop();
}

// Closes the running device of the kind, 0 for camera or 1 for microphone, waits until it is
// closed and opens the chosen one. False means that the screen is stopping, was stopped during the
// wait or no longer exists, so a caller must not touch the screen after it. True can also mean
// that nothing had to change.
bool ClassRoom::switchCurrentDevice(const __tagDeviceBase& device, int kind, bool force)
{
    if (device.name.isEmpty() || (kind != 0 && kind != 1))
        return !m_stopping;
    const bool camera = kind == 0;
    if (!force && device.name == (camera ? m_curCamera : m_curMic).name)
        return !m_stopping;
    // The caller's record may be one of ours, which the lists handled inside the wait can change.
    const __tagDeviceBase chosen = device;
    const DeviceStatus status = camera ? m_videoStatus : m_micStatus;
    // A closed or unavailable device has nothing to shut down, so the wait is skipped and the new
    // one is opened directly.
    if (status != DEVICE_STATUS_CLOSED && status != DEVICE_STATUS_UNAVAILABLE) {
        if (camera) {
            SetVideoStatus(DEVICE_STATUS_CLOSING);
            OrvaleWrapper::CloseVideoLocal();
        } else {
            SetMicStatus(DEVICE_STATUS_CLOSING);
            OrvaleWrapper::CloseAudioLocal();
        }
        reportLog::appLog(
            camera ? QStringLiteral("begin waiting close cam!") : QStringLiteral("begin waiting close mic!"));
        // Classroom events keep arriving in the wait. A leave stops the screen only for its own course and the main
        // window may delete the screen: what released the wait is noted, and nothing of the screen is touched once
        // it is gone.
        QPointer<ClassRoom> self(this);
        bool stopped = false;
        QEventLoop wait;
        // The flag is read at the moment of release, because slot_leaveClassResult sets m_stopping
        // back to false and a later look could miss the leave. Once noted, a stop stays noted even
        // if the signal comes again.
        const auto release = [this, &stopped, &wait] {
            stopped = stopped || m_stopping;
            wait.quit();
        };
        connect(this,
            camera ? &ClassRoom::signal_Waiting_CloseVideo_Finished : &ClassRoom::signal_Waiting_CloseMic_Finished,
            &wait, release);
        // Without this a deleted screen would leave the loop waiting for a signal that can no
        // longer come. Only the loop is touched here, no member.
        connect(this, &QObject::destroyed, &wait, &QEventLoop::quit);
        wait.exec();
        // This must come before any use of a member, as the object may have been deleted inside
        // exec().
        if (!self)
            return false;
        reportLog::appLog(camera ? QStringLiteral("end waiting close cam!") : QStringLiteral("end waiting close mic!"));
        if (stopped)
            return false;
    }
    // Covers the path that skipped the wait, so no device is opened for a room that is being left.
    if (m_stopping)
        return false;
    // Going to 2 also releases any other wait of that kind.
    if (camera) {
        SetVideoStatus(DEVICE_STATUS_OPENING);
        OrvaleWrapper::OpenVideoLocal(chosen);
        // The chosen device becomes the current one when opening is requested, not when it
        // succeeds, so an unforced switch to the same name returns early even before the result is
        // in.
        m_curCamera = chosen;
        CLocalConfig::ShareInstance()->saveCurCameraName(chosen.name);
    } else {
        SetMicStatus(DEVICE_STATUS_OPENING);
        OrvaleWrapper::OpenAudioLocal(chosen);
        m_curMic = chosen;
        CLocalConfig::ShareInstance()->saveCurMicName(chosen.name);
    }
    return true;
}
