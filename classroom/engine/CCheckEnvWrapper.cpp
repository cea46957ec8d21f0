/*
 * Runs one check at a time. slinceCheckEnv() asks the service and waits in a local event loop
 * until slot_askNeedSlinceCheckResult() has handled the reply; that slot can emit the result at
 * once or start the child program through CDeviceManagerProxy. The proxy's signals then bring the
 * single device results and the child's end, and it is the end that lets the result signal go. One
 * timer covers the network and the device phase together. m_checkSerial ties replies and child
 * signals to their check, and m_resultEmitted holds the signal to one emission per check.
 */
#include "CCheckEnvWrapper.h"

#include "AppGlobals.h"
#include "CConfigJson.h"
#include "CDeviceManagerProxy.h"
#include "NetRequestData.h"
#include "NetworkManager.h"
#include "reportLog.h"

#include <QDateTime>
#include <QDebug>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QTimerEvent>
#include <QUrl>

namespace {

const char* const kSerialProperty = "check_serial";

QString pathSegment(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace

CCheckEnvWrapper::CCheckEnvWrapper(QObject* parent)
    : QObject(parent)
{
    // Connected first and directly, so by the time a caller's own slot runs, the timer is off and
    // m_isChecking is false.
    connect(
        this, &CCheckEnvWrapper::signal_slinceCheckEnvResult, this,
        [this] {
            startTimeOutTimer(false);
            m_isChecking = false;
        },
        Qt::DirectConnection);
}

CCheckEnvWrapper::~CCheckEnvWrapper()
{
    for (QMetaObject::Connection& c : m_connections)
        disconnect(c);
    CDeviceManagerProxy::pureInstance();
}

qint64 CCheckEnvWrapper::elapsed() const
{
    return QDateTime::currentMSecsSinceEpoch() - m_startTime;
}

void CCheckEnvWrapper::emitResultOnce()
{
    // The caller opens the class on every emission: one per check.
    if (m_resultEmitted) {
        reportLog::appLog("sCheck result already sent for this check");
        return;
    }
    m_resultEmitted = true;
    emit signal_slinceCheckEnvResult();
}

bool CCheckEnvWrapper::slinceCheckEnv(QString studentId, QString classId, QString authorization)
{
    if (m_isChecking) {
        reportLog::appLog("sCheck ignore because cheking!");
        return false;
    }
    m_isChecking = true;
    m_isTimeout = false;
    m_isFinished = false;
    m_resultEmitted = false;
    m_deviceStates.clear();
    // From here on a reply or a child signal that carries an older serial counts as stale.
    const quint64 serial = ++m_checkSerial;
    m_startTime = QDateTime::currentMSecsSinceEpoch();
    startTimeOutTimer(false);
    m_checkState = 0;

    const QString host = CConfigJson::ShareInstance()->serviceByKey("slicecheck");
    if (host.isEmpty()) {
        reportLog::qos(
            "app_query_sCheck_ret", QString("sCheck will not work(host is empty)! durtion:%1").arg(elapsed()));
        m_isChecking = false;
        return false;
    }
    // Kept as a property for the reply slot and timerEvent(), which get no class id of their own.
    setProperty("class_id", classId);
    startTimeOutTimer(true);

    // The ids come from the page: each is one path segment, whatever it holds.
    const QString url = host
        + QString("/api/noncore/v1/student/%1/class/%2/silentDetectionInfo")
              .arg(pathSegment(studentId), pathSegment(classId));
    qDebug() << url;
    NetRequestData request(url);
    request.SetRawHeaders({ { "Content-Type", "application/json" }, { "Authorization", authorization } });

    m_checkState = 1;
    auto* manager = new NetworkManager();
    manager->setProperty(kSerialProperty, serial);
    connect(manager, &NetworkManager::getResult, this, &CCheckEnvWrapper::slot_askNeedSlinceCheckResult,
        Qt::QueuedConnection);
    QEventLoop loop;
    // The reply slot deletes the manager when done, and that ends the loop, so true is returned
    // after the reply was handled. Timers and other events are served meanwhile, and the result
    // signal can come before this method returns: connect to it before the call.
    connect(manager, &QObject::destroyed, &loop, &QEventLoop::quit);
    QElapsedTimer getTime;
    getTime.start();
    manager->Get(request);
    reportLog::qos("app_query_sCheck_begin", QString("after get! duration=%1").arg(getTime.elapsed()));
    loop.exec();
    return true;
}

void CCheckEnvWrapper::slot_askNeedSlinceCheckResult(QNetworkReply* reply)
{
    QObject* manager = sender();
    const QString classId = property("class_id").toString();
    reportLog::qos("app_query_sCheck_ret", QString("- durtion:%1").arg(elapsed()));
    // Without a reply the status is 0 and the error UnknownNetworkError, which leads to the
    // failure branch below.
    const int status = reply ? reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
    const QByteArray body = reply ? reply->readAll() : QByteArray();
    const int error = reply ? static_cast<int>(reply->error()) : static_cast<int>(QNetworkReply::UnknownNetworkError);
    qDebug() << "need slinceCheck : data:" << body;
    const bool current = !manager || manager->property(kSerialProperty).toULongLong() == m_checkSerial;

    if (!current) {
        // A newer check has begun meanwhile: this answer belongs to none that still waits.
        reportLog::appLog("sCheck reply of an earlier check dropped");
    } else {
        const QJsonDocument doc = QJsonDocument::fromJson(body);
        if (status == 200 && error == 0 && doc.isObject()) {
            const QJsonObject data = doc.object().value("data").toObject();
            if (!data.isEmpty()) {
                // A missing or non-boolean flag counts as false: no check needed.
                if (!data.value("silentDetectionShow").toBool(false)) {
                    reportLog::qos("app_query_sCheck_ret",
                        QString("sCheck will not work(not need check!)! durtion:%1").arg(elapsed()));
                    emitResultOnce();
                } else {
                    startDeviceCheck(classId);
                }
            }
        } else {
            reportLog::qos("app_query_sCheck_ret",
                QString("sCheck will not work(network error--error:%1 httpCode:%2)! durtion:%3")
                    .arg(error)
                    .arg(status)
                    .arg(elapsed()));
            emitResultOnce();
        }
    }
    if (reply)
        reply->deleteLater();
    // Done for a dropped reply too: the loop in slinceCheckEnv() that waits for this manager would
    // not end otherwise.
    if (manager)
        manager->deleteLater();
}

void CCheckEnvWrapper::startDeviceCheck(const QString& classId)
{
    reportLog::qos("app_query_sCheck_ret", QString("sCheck will run! durtion:%1").arg(elapsed()));
    m_checkState = 2;
    reportLog::qos("app_slice_check_begin", QString());

    CDeviceManagerProxy* proxy = CDeviceManagerProxy::shareInstance();
    proxy->stopDeviceCheck(true);
    for (QMetaObject::Connection& c : m_connections)
        disconnect(c);
    // A queued call posted before its disconnect can still arrive; the serial copied at connection
    // time then differs from m_checkSerial, and the call is ignored.
    const quint64 serial = m_checkSerial;
    // Ends and results of another check's child are not this check's.
    auto mine = [this, serial] { return serial == m_checkSerial; };
    m_connections[0] = connect(
        proxy, &CDeviceManagerProxy::signal_subProcessCrashed, this,
        [this, classId, mine] {
            if (mine())
                onChildEnd(classId, "crash", 2, "dmprocess crashed!", true);
        },
        Qt::QueuedConnection);
    m_connections[1] = connect(
        proxy, &CDeviceManagerProxy::signal_subProcessFinished, this,
        [this, classId, mine] {
            if (mine())
                onChildEnd(classId, "exit", 3, "dmprocess exit!", true);
        },
        Qt::QueuedConnection);
    m_connections[2] = connect(
        proxy, &CDeviceManagerProxy::signal_subProcessBeKilled, this,
        [this, classId, mine] {
            if (mine())
                onChildEnd(classId, "be killed", 3, "dmprocess exit!", false);
        },
        Qt::QueuedConnection);
    // Keys are 0 microphone, 1 camera, 2 speaker; values are 0 not reported, 1 passed, 2 failed.
    // The map must be filled before the start, because onCheckResult() drops types that are not in
    // it.
    m_deviceStates = { { 0, 0 }, { 1, 0 }, { 2, 0 } };
    m_connections[3] = connect(
        proxy, &CDeviceManagerProxy::signal_checkResult, this,
        [this, classId, mine](int type, QString name, int errCode, QString errMsg, qlonglong durtion) {
            if (mine())
                onCheckResult(classId, type, name, errCode, errMsg, durtion);
        },
        Qt::QueuedConnection);
    proxy->startDeviceCheck(g_sliceCheckDeviceTimeout.load());
}

void CCheckEnvWrapper::onCheckResult(
    const QString& classId, int type, const QString& name, int errCode, const QString& errMsg, qlonglong durtion)
{
    if (!m_deviceStates.contains(type))
        return;
    reportResultToSCImpl(classId, type, name, errCode, errMsg, durtion);
    // A later result replaces an earlier one of the same type. For a speaker the child may send
    // code 2 for ignored devices and then 0 for the one it opened: the state goes from 2 to 1.
    m_deviceStates[type] = errCode != 0 ? 2 : 1;
    bool allPassed = false;
    if (m_isFinished || !isAllCheckFinished(allPassed))
        return;
    m_isFinished = true;
    // The 1 stands when a device failed; reportResultToSCImpl() turns it into 0 when all three
    // passed. The result signal is left to onChildEnd(), which runs when the proxy tells the
    // child's end.
    reportResultToSCImpl(classId, 3, QString(), 1, "dmprocess finished!", elapsed());
    CDeviceManagerProxy::shareInstance()->stopDeviceCheck(false);
    startTimeOutTimer(false);
}

void CCheckEnvWrapper::onChildEnd(
    const QString& classId, const char* text, int status, const char* message, bool emitResult)
{
    reportLog::qos("app_DMprocess_exit", text);
    // After a time-out or a finished check the overall report has already been sent.
    if (!m_isTimeout && !m_isFinished)
        reportResultToSCImpl(classId, 3, QString(), status, message, elapsed());
    if (emitResult) {
        emitResultOnce();
        return;
    }
    // Both are done here as well, since emitResultOnce() emits nothing, and so resets nothing, if
    // the result is already out.
    startTimeOutTimer(false);
    m_isChecking = false;
    // Without the killed child's end the caller would wait for ever: let the class open.
    emitResultOnce();
}

bool CCheckEnvWrapper::isAllCheckFinished(bool& allPassed)
{
    allPassed = false;
    // Before the device check starts nothing has reported: a time-out then is no pass.
    if (m_deviceStates.isEmpty())
        return false;
    bool failed = false;
    // One open state is enough to answer false: 1, 2, 0 is unfinished, 1, 2, 1 is finished without
    // a pass and 1, 1, 1 is finished with one.
    for (auto it = m_deviceStates.cbegin(); it != m_deviceStates.cend(); ++it) {
        if (it.value() == 0)
            return false;
        failed = failed || it.value() == 2;
    }
    allPassed = !failed;
    return true;
}

void CCheckEnvWrapper::startTimeOutTimer(bool start)
{
    if (m_timerId != 0) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
    if (start)
        m_timerId = startTimer(g_enableSliceCheck.load().timeout);
}

void CCheckEnvWrapper::timerEvent(QTimerEvent* event)
{
    if (m_timerId != 0 && event->timerId() == m_timerId) {
        const QString state = m_checkState == 2 ? "checking" : (m_checkState == 1 ? "network" : "other");
        // Set before the child is stopped, so that onChildEnd() sends no second overall report.
        m_isTimeout = true;
        reportResultToSCImpl(property("class_id").toString(), 3, QString(), 4,
            QString("sCheck checking time out(%1)!").arg(state), elapsed());
        CDeviceManagerProxy* proxy = CDeviceManagerProxy::shareInstance();
        // Read before the stop, which lets go of the process. A running child brings the result
        // signal with its end; with no child, as in a time-out during the network phase, it has to
        // be emitted here.
        const bool running = proxy->isDeviceManagerProcessRunning();
        proxy->stopDeviceCheck(false);
        if (!running) {
            reportLog::appLog("dmProcess is not running!");
            emitResultOnce();
        }
        startTimeOutTimer(false);
    }
    QObject::timerEvent(event);
}

void CCheckEnvWrapper::reportResultToSCImpl(
    QString classId, int type, QString sender, int status, QString message, qint64 duration)
{
    static const char* const events[] = { "app_slice_check_micphone", "app_slice_check_camera",
        "app_slice_check_speaker", "app_slice_check_all", "app_slice_check_unknow" };
    const QString eventId = QString::fromLatin1(events[type >= 0 && type <= 3 ? type : 4]);
    if (type == 3) {
        bool allPassed = false;
        // For the overall report the device states outweigh the given status: with 1, 1, 1 a
        // passed-in status of 1 is sent as 0.
        if (isAllCheckFinished(allPassed) && allPassed)
            status = 0;
    }
    QMap<QString, QString> fields;
    fields.insert("event_id", eventId);
    fields.insert("sender", sender);
    fields.insert("status", QString::number(status));
    fields.insert("message", message);
    fields.insert("duration", QString::number(duration));
    fields.insert("class_id", classId);
    reportLog::map(fields, QString());
}
