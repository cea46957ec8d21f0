#include "ClassRoom.h"

#include <QMetaObject>
#include <QTimerEvent>

void ClassRoom::BeginEnterClassRoom(QString type, QString userId, QString classId, QString authorization)
{
    // The room authorization and the engine's enter sequence arrive here with the class entry. Until then every
    // entry fails on a later pass of the event loop with 102, core initialisation failed.
    Q_UNUSED(type);
    Q_UNUSED(userId);
    Q_UNUSED(authorization);
    m_classId = classId;
    ++m_enterCount;
    QMetaObject::invokeMethod(
        this,
        [this, classId] {
            emit signal_enterClassResult(
                classId, false, ENTER_NA_ROOM_CORE_INIT_FAILED, QStringLiteral("core init failed"));
        },
        Qt::QueuedConnection);
}

void ClassRoom::ParseDuobeiClassInfo(const std::string& query)
{
    // The outside vendor's class address is read here with the class entry.
    Q_UNUSED(query);
}

void ClassRoom::InitOrvale(const QString& options)
{
    // The engine core is initialised here with the class entry.
    Q_UNUSED(options);
}

void ClassRoom::notifyEnterRoomResult(EnterNaRoomErrorCode code, QString message)
{
    // Enter results are reported here with the class entry.
    Q_UNUSED(code);
    Q_UNUSED(message);
}

QString ClassRoom::_classRoomInterfaceURLDomain()
{
    // The classroom service address arrives here with the class entry.
    return QString();
}

void ClassRoom::OnInitCoreSuc()
{
    // The room is started here with the class entry.
}

void ClassRoom::stopClassRoomTemp()
{
    // The partial stop arrives here with the class entry.
}

void ClassRoom::slot_getRoomAuthBrowserResult(QNetworkReply* reply)
{
    // The room-authorization reply is read here with the class entry.
    Q_UNUSED(reply);
}

void ClassRoom::slot_enterClassResult(QString classid, bool bSuccess, int errCode, const QString& msg)
{
    // The requests after entering and the leave after a failure arrive here with the class entry.
    Q_UNUSED(classid);
    Q_UNUSED(bSuccess);
    Q_UNUSED(errCode);
    Q_UNUSED(msg);
}

void ClassRoom::slot_delayOpenDevice()
{
    // The devices are opened here with the class entry.
}

void ClassRoom::OnSignalEnterRoomSucEvent(QEvent* event)
{
    // The signalling user information (9000) is handled here with the class entry.
    Q_UNUSED(event);
}

void ClassRoom::OnAppCoreCommonCBEvent(QEvent* event)
{
    // The core messages (10001) are handled here with the class entry.
    Q_UNUSED(event);
}

void ClassRoom::OnOrvaleAuthInfoFetchedEvent(QEvent* event)
{
    // The room information (10000) is handled here with the class entry.
    Q_UNUSED(event);
}

void ClassRoom::OnOrvaleSdkProcessCrashCBEvent(QEvent* event)
{
    // SDK child crashes (9022) are handled here with the class entry.
    Q_UNUSED(event);
}

void ClassRoom::timerEvent(QTimerEvent* event)
{
    // The enter time-out is handled here with the class entry.
    QFrame::timerEvent(event);
}
