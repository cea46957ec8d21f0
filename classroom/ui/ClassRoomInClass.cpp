#include "ClassRoom.h"

#include "AudioDataCBEvent.h"
#include "CCameraMaskWidget.h"
#include "ChatBox.h"
#include "ChatMsgInfoEvent.h"
#include "ClassRoomClock.h"
#include "ClassVideoWidget.h"
#include "DialogDeviceSetting.h"
#include "LocalCameraDefaultWidget.h"
#include "PartnerEnterRoomEvent.h"
#include "PartnerLeaveRoomEvent.h"
#include "RemoteCameraMaskWidget.h"
#include "TeacherDeviceOpenCBEvent.h"
#include "Ui_ClassRoom.h"
#include "VideoDataCBEvent.h"
#include "reportLog.h"

#include <QDebug>

namespace {

constexpr qint64 RemoteVideoWatchMs = 5000;
constexpr qint64 VolumeRefreshMs = 150;

} // namespace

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
    m_remoteVideoTimer.stop();
    ui->remoteDefault->refreshOnlineStatus(false);
    ui->stackedWidgetRemoteVideo->setCurrentWidget(ui->remoteDefault);
    m_remoteCameraMaskWidget->hide();
}

void ClassRoom::OnClassChatMsgInfoEvent(QEvent* event)
{
    for (const ChatMsgData& message : static_cast<ChatMsgInfoEvent*>(event)->messages) {
        qDebug().noquote() << "----------" << message.role << ", --msg--:" << message.msg;
        m_chatBox->addMessage(message.msg, static_cast<MemberRole>(message.role));
    }
    reportLog::qos(QStringLiteral("app_chat"), QStringLiteral("ChatMsgEvent"));
}

void ClassRoom::OnBoardPPTBroadcastEvent(QEvent* event)
{
    // The speaker check (9015) arrives here with the in-class events.
    Q_UNUSED(event);
}

void ClassRoom::OnRoomUserKickOffEvent(QEvent* event)
{
    // The kick-off (9016) arrives here with the in-class events.
    Q_UNUSED(event);
}

void ClassRoom::OnRemoteControlRequestEvent(QEvent* event)
{
    // Remote-control requests (9020) arrive here with the in-class events.
    Q_UNUSED(event);
}

void ClassRoom::OnRemoteControlDeviceSettingEvent(QEvent* event)
{
    // Remote device choices (9021) arrive here with the in-class events.
    Q_UNUSED(event);
}

void ClassRoom::OnDeviceOpenCBEvent(QEvent* event)
{
    // Device open results (10005) arrive here with the in-class events.
    Q_UNUSED(event);
}

void ClassRoom::OnVideoDataCBEvent(QEvent* event)
{
    auto* frame = static_cast<VideoDataCBEvent*>(event);
    const bool ownLine = m_lineType == NA_CLASS_TYPE_OWN;
    const auto draw = [&](ClassVideoWidget* widget) {
        if (ownLine)
            widget->DisplayVideoFrameYUV(frame->data, frame->width, frame->height, frame->size);
        else
            widget->DisplayVideoFrameRGB(frame->data, frame->width, frame->height, frame->size);
    };
    if (frame->type == "CAPTURE_VIDEO_REMOTE_DATA") {
        if (ownLine) {
            m_remoteVideoStatus = 3;
            m_remoteVideoTimer.stop();
            m_remoteVideoTimer.setInterval(ClassRoomClock::delay(RemoteVideoWatchMs));
            // One queued connection however many frames arrive.
            connect(&m_remoteVideoTimer, &QTimer::timeout, this, &ClassRoom::slot_checkBZRemoteVideoClose,
                static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::UniqueConnection));
            m_remoteVideoTimer.start();
        }
        if (m_remoteVideoStatus == 3)
            ui->stackedWidgetRemoteVideo->setCurrentWidget(ui->remoteOpengl);
        draw(ui->remoteOpengl);
        m_remoteCameraMaskWidget->show();
        qDebug() << "------m_remoteCameraMaskWidget";
    } else if (frame->type == "CAPTURE_VIDEO_SETTING_DATA") {
        // The settings dialog's preview; dropped while the dialog is closed.
        if (m_deviceSetting)
            m_deviceSetting->captureVideoDataSetting(frame->data, frame->width, frame->height, frame->size);
    } else {
        if (m_videoStatus == DEVICE_STATUS_OPEN)
            ui->stackedWidgetLocalVideo->setCurrentWidget(ui->localOpengl);
        draw(ui->localOpengl);
    }
}

void ClassRoom::OnAudioDataCBEvent(QEvent* event)
{
    const auto* audio = static_cast<AudioDataCBEvent*>(event);
    constexpr int places = static_cast<int>(sizeof(m_volumeRing) / sizeof(m_volumeRing[0]));
    if (m_volumePlace >= places)
        m_volumePlace = 0;
    m_volumeRing[m_volumePlace++] = static_cast<int>(audio->volume);
    const qint64 now = ClassRoomClock::nowMs();
    if (m_volumeRefreshMs < 0) {
        m_volumeRefreshMs = now; // the first level starts the clock
        return;
    }
    if (now - m_volumeRefreshMs <= VolumeRefreshMs)
        return;
    qint64 sum = 0;
    for (int level : m_volumeRing)
        sum += level;
    m_cameraMaskWidget->refreshVolume(static_cast<int>(sum / places));
    m_volumeRefreshMs = now;
}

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

void ClassRoom::slot_checkBZRemoteVideoClose()
{
    ++m_remoteVideoWatchRuns;
    m_remoteCameraMaskWidget->hide();
    m_remoteVideoStatus = 0;
    ui->stackedWidgetRemoteVideo->setCurrentWidget(ui->remoteDefault);
    m_remoteVideoTimer.stop();
}

void ClassRoom::switchCurrentDevice(const __tagDeviceBase& device, int kind, bool force)
{
    // The device switch arrives here with the in-class events.
    Q_UNUSED(device);
    Q_UNUSED(kind);
    Q_UNUSED(force);
}
