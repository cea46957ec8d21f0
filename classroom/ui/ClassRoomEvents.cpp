/*
 * Sorts the classroom's numbered events to their handlers and keeps the layout in step with the
 * window's size. The type number is the only sign of an event's concrete class, since the casts
 * here are unchecked, so a sender must pair number and class correctly. A handler may use the
 * event only until it returns and must copy what it needs later.
 */
#include "ClassRoom.h"

#include "DeviceListCBEvent.h"
#include "PPTDrawLineEvent.h"
#include "StarEvent.h"
#include "Ui_ClassRoom.h"

#include <QDebug>
#include <QResizeEvent>

namespace {

constexpr int MaxStars = 5;

} // namespace

// The one entry of the classroom events. While the classroom is stopping only the signalling user information
// (9000), the room information (10000) and the core messages (10001) are handled; the rest is dropped.
void ClassRoom::customEvent(QEvent* event)
{
    switch (static_cast<int>(event->type())) {
    case 9000:
        OnSignalEnterRoomSucEvent(event);
        return;
    case 10000:
        OnOrvaleAuthInfoFetchedEvent(event);
        return;
    case 10001:
        OnAppCoreCommonCBEvent(event);
        return;
    default:
        break;
    }
    // For example, reFreshClassRoom raises this flag and slot_leaveClassResult lowers it, so the
    // types below are dropped while that teardown runs.
    if (m_stopping)
        return;
    switch (static_cast<int>(event->type())) {
    case 9002: {
        auto* stroke = static_cast<PPTDrawLineEvent*>(event);
        ui->PPTWidget->PaintOnPPT(stroke->flag, stroke->points);
        break;
    }
    case 9003:
        OnPPTClearEvent(event);
        break;
    case 9006:
        OnStarEvent(event);
        break;
    case 9007:
        OnPartnerEnterRoomEvent(event);
        break;
    case 9008:
        OnPartnerLeaveRoomEvent(event);
        break;
    case 9009:
        OnClassDisplayPPTInfoEvent(event);
        break;
    case 9010:
        OnClassChatMsgInfoEvent(event);
        break;
    case 9011:
        OnDynamicCoursewareInfoEvent(event);
        break;
    case 9012:
        OnDynamicCourseWarePPTStatusEvent(event);
        break;
    case 9013:
        OnDynamicCoursewareRetrieveEvent(event);
        break;
    case 9014:
        OnDynamicCoursewareBroadcastEventEvent(event);
        break;
    case 9015:
        OnBoardPPTBroadcastEvent(event);
        break;
    case 9016:
        OnRoomUserKickOffEvent(event);
        break;
    case 9020:
        OnRemoteControlRequestEvent(event);
        break;
    case 9021:
        OnRemoteControlDeviceSettingEvent(event);
        break;
    case 9022:
        OnOrvaleSdkProcessCrashCBEvent(event);
        break;
    case 9030:
        OnSignalLinkEvent(event);
        break;
    case 9111:
        OnDynamicCoursewareInfoEvent_bz(event);
        break;
    case 9112:
        OnDynamicCoursewarePPTStatusEvent_bz(event);
        break;
    case 9113:
        OnDynamicCoursewareHistoryEvent_bz(event);
        break;
    case 10003:
        OnVideoDataCBEvent(event);
        break;
    case 10004:
        OnAudioDataCBEvent(event);
        break;
    case 10005:
        OnDeviceOpenCBEvent(event);
        break;
    case 10006:
        OnDeviceListCBEvent(event);
        break;
    case 10007:
        OnTeacherDeviceOpenEvent(event);
        break;
    default: // 10002 and unknown types are never acted on
        break;
    }
}

// The count stays within 0 and MaxStars: at 5 another star leaves 5, at 0 a removal leaves 0.
// starNumberChanged runs after the update, and also when the limit held the count.
void ClassRoom::OnStarEvent(QEvent* event)
{
    if (static_cast<StarEvent*>(event)->added) {
        m_starNum = qMin(m_starNum + 1, MaxStars);
        starNumberChanged(true);
    } else {
        m_starNum = qMax(m_starNum - 1, 0);
        starNumberChanged(false);
    }
}

void ClassRoom::OnDeviceListCBEvent(QEvent* event)
{
    auto* lists = static_cast<DeviceListCBEvent*>(event);
    // Nothing is kept here, so a receiver that needs the lists later must hold its own copy.
    emit signal_getDeviceList(lists->cameras, lists->microphones);
}

void ClassRoom::OnDeviceCommonCBEvent(QEvent* event)
{
    Q_UNUSED(event);
}

bool ClassRoom::event(QEvent* event)
{
    if (event->type() == QEvent::WinIdChange)
        qDebug() << "---bool ClassRoom::event(QEvent *event)";
    // QFrame's dispatch is what reaches customEvent, moveEvent and resizeEvent, so returning
    // without this call would cut them off.
    return QFrame::event(event);
}

void ClassRoom::moveEvent(QMoveEvent* event)
{
    QFrame::moveEvent(event);
}

void ClassRoom::resizeEvent(QResizeEvent* event)
{
    // The new size is applied before adjustFontSize runs, so a font size that depends on the
    // placed widgets follows the new layout.
    setWidgetPosition(event->size());
    QFrame::resizeEvent(event);
    adjustFontSize();
}
