/*
 * Takes the classroom down and reports the outcome by signal. The entry methods leave their reason
 * in members, which slot_todoAfterExitRoomSuccess reads in a fixed order before it tears down
 * through slot_leaveClassResult and emits the matching signal. A reason must be set before that
 * slot is started, because a direct call runs it to its end before the entry method returns.
 */
#include "ClassRoom.h"

#include "ClassRoomRun.h"
#include "ClassSignalLink.h"

#include "OrvaleWrapper.h"
#include "ParlixSDkWrapper.h"
#include "RemoteCameraMaskWidget.h"
#include "reportLog.h"

#include <QDebug>
#include <QMetaObject>

// Every way out records why, stops the room and then runs slot_todoAfterExitRoomSuccess, which tells the main
// window the reason with one signal.

void ClassRoom::slot_btnLeaveRoom_clicked()
{
    reportLog::localUIClicked(QStringLiteral("leave_class"));
    OrvaleWrapper::StopRoom();
    // The slot is looked up by name at run time: renaming it, or making it a plain method, still
    // compiles but the call then fails.
    QMetaObject::invokeMethod(this, "slot_todoAfterExitRoomSuccess", Qt::DirectConnection);
}

void ClassRoom::reFreshClassRoom()
{
    reportLog::qos(QStringLiteral("app_ui_refresh_room"), QString());
    // Set before StopRoom, so that classroom events delivered during the teardown are dropped by
    // customEvent.
    m_stopping = true;
    m_leaveForRefresh = true;
    OrvaleWrapper::StopRoom();
    QMetaObject::invokeMethod(this, "slot_todoAfterExitRoomSuccess", Qt::DirectConnection);
}

void ClassRoom::SwitchLineClassRoom(const QString& lineCode)
{
    reportLog::qos(QStringLiteral("app_ui_switch_line"), QString());
    m_switchLineCode = lineCode;
    ++m_classStops;
    OrvaleWrapper::StopRoom();
    // Queued, unlike the other ways out: the slot runs in a later pass of the event loop, when the
    // caller's lineCode may be gone. That is why the code is kept in a member.
    QMetaObject::invokeMethod(this, "slot_todoAfterExitRoomSuccess", Qt::QueuedConnection);
}

void ClassRoom::slot_switchFlash_clicked()
{
    m_leaveForSwitchFlash = true;
    reportLog::localUIClicked(QStringLiteral("switch_flash"));
    OrvaleWrapper::StopRoom();
    QMetaObject::invokeMethod(this, "slot_todoAfterExitRoomSuccess", Qt::DirectConnection);
}

void ClassRoom::slot_todoAfterExitRoomSuccess()
{
    qDebug() << "-----------slot_todoAfterExitRoomSuccess" << (m_leaveForSwitchFlash ? "true" : "false");
    const auto leave = [this](const char* reason, const char* text) {
        reportLog::appLog(QLatin1String(reason));
        slot_leaveClassResult();
        reportLog::qos(QStringLiteral("app_ui_na"), QLatin1String(text));
    };
    // The reasons stay recorded: the next entry clears them.
    ClassRoomRun::instance().left(m_switchLineCode.isEmpty() && m_leaveForRefresh);
    // The first match wins: with a line code set, a refresh flag is ignored and the exit counts as
    // a line switch. In each branch leave() finishes the teardown before the signal goes out, so a
    // receiver finds the old core already destroyed.
    if (!m_switchLineCode.isEmpty()) {
        leave("EXIT_ROOM_FOR_SWITCH_LINE", "leave because switchline");
        emit signal_leaveClassResultForSwitchLine(m_userId, m_classId, m_authorization, m_switchLineCode);
    } else if (m_leaveForRefresh) {
        leave("EXIT_ROOM_FOR_REFRESH", "leave because refresh");
        emit signal_leaveClassResultForRefresh(m_userId, m_classId, m_authorization);
    } else if (m_leaveForSdkCrash) {
        leave("EXIT_ROOM_FOR_ORVALE_SDK_CRASH", "leave because sdk crash");
        emit signal_leaveClassResultForOrvaleSDKCrash(m_userId, m_classId, m_authorization);
    } else if (m_leaveForSwitchFlash) {
        leave("EXIT_ROOM_FOR_SWITCH_FLASH", "leave because switch flash");
        emit signal_leaveClassResultForSwitchFlash(true, m_classId);
        qDebug() << "-------3";
    } else {
        leave("EXIT_ROOM_SUCCESS", "leave because leave");
        emit signal_leaveClassResult(true, QString());
    }
}

// Also called straight from OnRoomUserKickOffEvent, whose dialog buttons lead here again, so each
// step must bear a second run. Since m_stopping is back to false at the end, code that waited
// through a leave can't learn of it from the flag afterwards.
void ClassRoom::slot_leaveClassResult()
{
    reportLog::qos(QStringLiteral("app_ui_na"), QStringLiteral("leave class result"));
    m_signalLink->stop();
    if (m_lineType == NA_CLASS_TYPE_OWN) {
        ParlixSDkWrapper::LeaveRoom(this);
        ParlixSDkWrapper::Uninit(this);
    }
    m_remoteCameraMaskWidget->hide();
    stopClassRoomTemp();
    m_stopping = false;
    m_inClass = false;
    OrvaleWrapper::DestroyCore();
    reportLog::qos(QStringLiteral("app_ui_na"), QStringLiteral("leave class result 6"));
}
