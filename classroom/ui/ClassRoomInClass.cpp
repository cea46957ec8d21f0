#include "ClassRoom.h"

void ClassRoom::OnPartnerEnterRoomEvent(QEvent* event)
{
    // Partner entries (9007) arrive here with the in-class events.
    Q_UNUSED(event);
}

void ClassRoom::OnPartnerLeaveRoomEvent(QEvent* event)
{
    // Partner leaves (9008) arrive here with the in-class events.
    Q_UNUSED(event);
}

void ClassRoom::OnClassChatMsgInfoEvent(QEvent* event)
{
    // Chat messages (9010) arrive here with the in-class events.
    Q_UNUSED(event);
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
    // Video frames (10003) arrive here with the in-class events.
    Q_UNUSED(event);
}

void ClassRoom::OnAudioDataCBEvent(QEvent* event)
{
    // Audio levels (10004) arrive here with the in-class events.
    Q_UNUSED(event);
}

void ClassRoom::OnTeacherDeviceOpenEvent(QEvent* event)
{
    // The teacher's camera changes (10007) arrive here with the in-class events.
    Q_UNUSED(event);
}

void ClassRoom::slot_checkBZRemoteVideoClose()
{
    // The teacher-video watch arrives here with the in-class events.
}

void ClassRoom::switchCurrentDevice(const __tagDeviceBase& device, int kind, bool force)
{
    // The device switch arrives here with the in-class events.
    Q_UNUSED(device);
    Q_UNUSED(kind);
    Q_UNUSED(force);
}
