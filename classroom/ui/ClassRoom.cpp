#include "ClassRoom.h"

#include "reportLog.h"

#include <QMetaObject>

namespace {
// Core initialisation failed (the classroom engine is not part of this build yet).
constexpr int CoreInitFailed = 102;
} // namespace

ClassRoom::ClassRoom(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("ClassRoom"));
    setStyleSheet(QStringLiteral("#ClassRoom { background-color: rgb(67, 55, 152); }"));
}

ClassRoom::~ClassRoom() = default;

void ClassRoom::BeginEnterClassRoom(QString type, QString userId, QString classId, QString authorization)
{
    Q_UNUSED(type);
    Q_UNUSED(userId);
    Q_UNUSED(authorization);
    m_classId = classId;
    ++m_enterCount;
    // The outcome arrives later, as the real classroom's does.
    QMetaObject::invokeMethod(
        this,
        [this, classId] {
            emit signal_enterClassResult(classId, false, CoreInitFailed, QStringLiteral("core init failed"));
        },
        Qt::QueuedConnection);
}

void ClassRoom::slot_btnLeaveRoom_clicked()
{
    reportLog::localUIClicked(QStringLiteral("leave_class"));
    ++m_leaveCount;
    slot_todoAfterExitRoomSuccess();
}

void ClassRoom::slot_todoAfterExitRoomSuccess()
{
    emit signal_leaveClassResult(true, QString());
}
