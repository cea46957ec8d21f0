#include "ClassRoom.h"

#include "OrvaleWrapper.h"
#include "reportLog.h"

#include <QMetaObject>

void ClassRoom::slot_btnLeaveRoom_clicked()
{
    reportLog::localUIClicked(QStringLiteral("leave_class"));
    OrvaleWrapper::StopRoom();
    QMetaObject::invokeMethod(this, "slot_todoAfterExitRoomSuccess", Qt::DirectConnection);
}

void ClassRoom::slot_todoAfterExitRoomSuccess()
{
    // The leave reasons (line switch, refresh, SDK crash, switch of the class kind) and the teardown arrive here
    // with the ways out; until then every leave is a plain one.
    emit signal_leaveClassResult(true, QString());
}

void ClassRoom::slot_leaveClassResult()
{
    // The room is torn down here with the ways out.
}

void ClassRoom::reFreshClassRoom()
{
    // The refresh arrives here with the ways out.
}

void ClassRoom::SwitchLineClassRoom(const QString& lineCode)
{
    // The line switch arrives here with the ways out.
    Q_UNUSED(lineCode);
}

void ClassRoom::slot_switchFlash_clicked()
{
    // The switch to the other class kind arrives here with the ways out.
}
