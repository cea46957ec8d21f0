/*
 * Takes a student from ids and an authorization to a running class, and undoes it again.
 * BeginEnterClassRoom requests the room authorization; its answer leads on the own line through a
 * signalling room to the Orvale core, on the vendor line straight to the core. Core events then
 * start the room, ask for the devices and report the result through notifyEnterRoomResult. The
 * member type records the step reached, and one timer turns a stalled step into the matching
 * error. stopClassRoomTemp releases what the entry set up.
 */
#include "ClassRoom.h"

#include "AppCoreCommonCBEvent.h"
#include "CCameraMaskWidget.h"
#include "CConfigJson.h"
#include "CLocalConfig.h"
#include "CLocalLog.h"
#include "ChatBox.h"
#include "ClassHelpManager.h"
#include "ClassRoomClock.h"
#include "ClassRoomRun.h"
#include "ClassRoomServiceGet.h"
#include "ClassSignalLink.h"
#include "ClassUtil.h"
#include "DialogStartEffects.h"
#include "NetRequestData.h"
#include "OrvaleWrapper.h"
#include "Orvale_AuthInfoFetchedEvent.h"
#include "ParlixSDkWrapper.h"
#include "ParseJson.h"
#include "RoomAuthWorker.h"
#include "SignalLinkEvent.h"
#include "Signal_EnterRoomSucEvent.h"
#include "ThemeManager.h"
#include "Ui_ClassRoom.h"
#include "Util.h"
#include "reportLog.h"

#include <browla/BrowlaApi.h>

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <QNetworkReply>
#include <QTimer>
#include <QTimerEvent>
#include <QUrl>

namespace {

constexpr int InitTimeoutMs = 60000; // bounds each engine step of the entry
constexpr int RoomAuthTimeoutMs = 15000; // a room-authorization transfer without progress for this long fails
constexpr int DelayOpenDeviceMs = 1000;
constexpr int RefreshLockMs = 2000;

// Built on first use and kept for the process, so a later change of the configured service has no
// effect until it is reset.
QString g_interfaceDomain;

// A JSON string literal, escaped as JSON requires.
QString jsonString(const QString& text)
{
    // A JSON document needs an array or object at its root, so the text is wrapped in an array and
    // the two brackets are cut off: the array ["a"] leaves "a" with its quotes.
    const QByteArray array = QJsonDocument(QJsonArray { text }).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

void log(const QString& line)
{
    CLocalLog::ShareInstance()->log(line);
}

} // namespace

void ClassRoom::BeginEnterClassRoom(QString type, QString userId, QString classId, QString authorization)
{
    // The parameter hides the member. The steps are 0 authorization, 1 signalling, 2 core, 3 room
    // info, 4 room entry and 5 in class; timerEvent chooses its error code by them.
    this->type = 0;
    reportLog::qos(QStringLiteral("app_ui_na"), QStringLiteral("enter_ing"));
    m_switchLineCode.clear();
    m_leaveForRefresh = false;
    m_leaveForSdkCrash = false;
    m_stopping = false;
    // Cleared per entry, so that the first signalling success of this entry starts the core again.
    m_signalEntered = false;
    reportLog::appLog(QStringLiteral("SetClassRoomInfo: userid=%1, classid=%2, type=%3").arg(userId, classId, type));
    m_enterType = type;
    m_userId = userId;
    m_classId = classId;
    ClassRoomRun::instance().begin(classId);
    m_authorization = authorization;
    ++m_enterCount;
    // Checked after the state was reset, because a failure result goes through the normal leaving
    // path, which works on this entry's values.
    if (userId.isEmpty() || classId.isEmpty() || authorization.isEmpty()) {
        notifyEnterRoomResult(ENTER_NA_ROOM_BASE_INFO_MISSING, QStringLiteral("基础信息丢失!"));
        return;
    }
    ThemeManager::getInstance()->setClassInfo(classId, userId, authorization);
    // Names alone are remembered; the ids are filled in when the first device list is matched
    // against them.
    m_curCamera.name = CLocalConfig::ShareInstance()->loadCurCameraName();
    m_curMic.name = CLocalConfig::ShareInstance()->loadCurMicName();
    // The token identifies these ids as set by this entry, which stopClassRoomTemp needs to clear
    // them.
    m_classRoomIdsToken = NetRequestData::setClassRoomIds(classId, userId);
    m_classHelpManager->setClassRoomInfo(userId, classId, authorization);

    const QString address = QStringLiteral("%1/api/learning/class/%2/student/%3/roomauth/browser?")
                                .arg(_classRoomInterfaceURLDomain(), ClassRoomServiceGet::segment(classId),
                                    ClassRoomServiceGet::segment(userId));
    // "dby" selects the vendor line and any other type the own line.
    const bool vendorLine = type == QLatin1String("dby");
    m_lineType = vendorLine ? NA_CLASS_TYPE_DBY : NA_CLASS_TYPE_OWN;

    const QString os = Util_FrameworkText(Browla_GetOS);
    const QString machineId = Util_FrameworkText(Browla_GetMachineID);
    // The vn and vc parameters are both derived from this value and must stay in step.
    const QString version = vendorLine ? QStringLiteral("0.0.1") : CConfigJson::ShareInstance()->version;
    QMap<QString, QString> query {
        { QStringLiteral("app"), QStringLiteral("pc_student") },
        { QStringLiteral("vn"), version },
        { QStringLiteral("vc"), NetRequestData::computeVc(version) },
        { QStringLiteral("osType"), os },
        { QStringLiteral("deviceId"), machineId },
        { QStringLiteral("ua"), Util_FrameworkText(Browla_GetBrowserUA) },
        { QStringLiteral("uid"), machineId },
        { QStringLiteral("os"), os },
    };
    for (const char* key : { "tn", "ovn", "ovc", "mod", "man", "dis", "den", "net", "apn", "svc", "svn" })
        query.insert(QLatin1String(key), QString());
    NetRequestData data(address, query);
    data.SetRawHeaders({
        { QStringLiteral("Authorization"), authorization },
        { QStringLiteral("X-Request-ID"), machineId },
        { QStringLiteral("X-CLIENT-IP"), QStringLiteral("") }, // sent, with an empty value
        { QStringLiteral("X-CLIENT-UA"), QStringLiteral("brenzo-pc-student") },
    });
    std::shared_ptr<QNetworkRequest> request = data.createRequest();
    // The init timer starts only after the reply has arrived, so this time-out is what bounds the
    // authorization step.
    request->setTransferTimeout(ClassRoomClock::delay(RoomAuthTimeoutMs));
    // Must come before the assignment below, which overwrites the pointer to the earlier worker.
    if (m_roomAuthWorker)
        m_roomAuthWorker->screenGone(); // an earlier entry's request is dropped
    m_roomAuthWorker = RoomAuthWorker::start(this, std::move(request));

    // The chat box gets the address while the record may still be unfilled; it is told again once
    // the reply has been handled.
    m_chatBox->setClassInfo(&m_classInfo);
}

QString ClassRoom::_classRoomInterfaceURLDomain()
{
    if (g_interfaceDomain.isEmpty())
        g_interfaceDomain = CConfigJson::ShareInstance()->serviceByKey(QStringLiteral("learning"))
            + QStringLiteral("/rest/classroomgw");
    return g_interfaceDomain;
}

void ClassRoom::resetInterfaceDomainForTests()
{
    g_interfaceDomain.clear();
    resetTobrinDomainForTests();
}

void ClassRoom::startInitTimer()
{
    // A running timer is left alone, so a repeated start does not extend the limit. A step that
    // needs a full new limit has to kill the timer first, as OnAppCoreCommonCBEvent does.
    if (m_initTimerId == 0)
        m_initTimerId = startTimer(ClassRoomClock::delay(InitTimeoutMs), Qt::CoarseTimer);
}

void ClassRoom::killInitTimer()
{
    if (m_initTimerId != 0)
        killTimer(m_initTimerId);
    // 0 means that no timer runs; it lets this be called repeatedly and keeps timerEvent from
    // matching an old id.
    m_initTimerId = 0;
}

// Continues the entry with the authorization reply. Each way out calls release, which frees the
// reply and lets the worker go; a failure is reported before that.
void ClassRoom::slot_getRoomAuthBrowserResult(QNetworkReply* reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    const int error = static_cast<int>(reply->error());
    reportLog::qos(
        QStringLiteral("app_ui_auth_browser"), QStringLiteral("error:%1 httpCode:%2").arg(error).arg(status));
    const auto release = [this, reply] {
        // The reply first: the worker's manager lives in the worker's thread and takes its replies with it.
        reply->deleteLater();
        if (m_roomAuthWorker)
            m_roomAuthWorker->release();
        m_chatBox->setClassInfo(&m_classInfo);
    };
    // The message carries the network error. An answer such as HTTP 204 has none and shows 0,
    // while the HTTP code is found in the report written above.
    const auto fail = [this, error] {
        notifyEnterRoomResult(ENTER_NA_ROOM_AUTH_FAILED, QStringLiteral("roomAuth失败(%1)!").arg(error));
    };
    if (reply->error() != QNetworkReply::NoError) {
        reportLog::qos(QStringLiteral("app_ui_auth_browser"), QStringLiteral("errorMsg:%1").arg(reply->errorString()));
        fail();
        release();
        return;
    }
    if (status != 200) {
        fail();
        release();
        return;
    }
    // Values of an earlier entry are removed before parsing; the user id is put back from this
    // entry.
    m_classInfo.reset();
    m_classInfo.userId = m_userId;
    const QString address = ParseJson::parseClassURLFromJson(body, m_classInfo);
    reportLog::appLog(QStringLiteral("curClass:%1 line:%2 vendor:%3")
                          .arg(m_classInfo.classId)
                          .arg(m_classInfo.lineCode)
                          .arg(m_classInfo.vendor));
    if (address.isEmpty()) {
        fail();
        release();
        return;
    }
    if (m_enterType != QLatin1String("dby")) {
        // Step and timer are set before the signalling calls, so that a stall in them is reported
        // as a signalling time-out.
        type = 1;
        startInitTimer();
        ParlixSDkWrapper::Init(this);
        ParlixSDkWrapper::EnterRoom(this, address.toUtf8().toStdString());
        release();
        return;
    }
    // The vendor line has no signalling step and goes straight to the core.
    type = 2;
    const QByteArray classroomAddress = address.toUtf8();
    char buffer[1024] = {};
    if (!Browla_GetUrlQuery(classroomAddress.constData(), buffer, int(sizeof(buffer)))) {
        fail();
        release();
        return;
    }
    // Terminates the text even if the query filled the whole buffer; at most 1023 bytes can be
    // used.
    buffer[sizeof(buffer) - 1] = '\0';
    const QString queryText = QString::fromUtf8(buffer);
    const QString domain = Util_FrameworkText(Browla_GetDBYDomain);
    const QString vendorAddress = QStringLiteral("%1/api/v4/room/authinfo?%2").arg(domain, queryText);
    ParseDuobeiClassInfo(classroomAddress.toStdString());
    // The three values bring their own quotes from jsonString, so the template has none around the
    // markers. A single arg call also keeps percent sequences in the address from being taken for
    // markers.
    m_startRoomOptions = QStringLiteral("{\"url\":%1,\"classid\":%2,\"userid\":%3,\"linecode\":1}")
                             .arg(jsonString(vendorAddress), jsonString(m_classId), jsonString(m_userId));
    startInitTimer();
    OrvaleWrapper::InitCore(
        m_lineType, m_classInfo.lineCode, m_lineType == NA_CLASS_TYPE_OWN ? m_classInfo.vendor : 0, this);
    release();
}

// A check for the log alone: a missing or empty parameter is noted and the entry goes on.
void ClassRoom::ParseDuobeiClassInfo(const std::string& query)
{
    for (const char* key : { "uid", "roomId", "userRole", "nickname" }) {
        if (util::ParseUrlParam(query, key).empty()) {
            qDebug() << "-------- parse duobei class info error";
            return;
        }
    }
}

void ClassRoom::InitOrvale(const QString& options)
{
    // Kept until the core reports success; OnInitCoreSuc then starts the room with them.
    m_startRoomOptions = options;
    // If the timer of the signalling step is still running, this changes nothing, and signalling
    // and core start share its 60 seconds.
    startInitTimer();
    OrvaleWrapper::InitCore(
        m_lineType, m_classInfo.lineCode, m_lineType == NA_CLASS_TYPE_OWN ? m_classInfo.vendor : 0, this);
}

void ClassRoom::notifyEnterRoomResult(EnterNaRoomErrorCode code, QString message)
{
    // Codes of the own line are shifted by 100, so 153 is reported as 253. This applies to success
    // as well: receivers must go by the flag, not by the number.
    const int reported = m_lineType == NA_CLASS_TYPE_OWN ? code + 100 : code;
    emit signal_enterClassResult(m_classId, code == ENTER_NA_ROOM_SUCCESS, reported, message);
    reportLog::qos(QStringLiteral("app_ui_enterRoomResult"), QStringLiteral("code:%1").arg(reported));
}

void ClassRoom::slot_enterClassResult(QString classid, bool bSuccess, int errCode, const QString& msg)
{
    Q_UNUSED(classid);
    Q_UNUSED(errCode);
    Q_UNUSED(msg);
    // Only the flag decides here. A failure leaves the room at once, so a failed entry needs no
    // clean-up of its own at the place that reports it.
    if (!bSuccess) {
        reportLog::qos(QStringLiteral("app_ui_na"), QStringLiteral("enter_failed"));
        slot_leaveClassResult();
        reportLog::qos(QStringLiteral("app_ui_na"), QStringLiteral("leave because enterfailed"));
        return;
    }
    reportLog::qos(QStringLiteral("app_ui_na"), QStringLiteral("enter_ed"));
    requestRoomUserInfo();
    requestStarStatus();
    requestClassTitle();
    requestHelpIssues();
    requestThemeCategory();
    ThemeManager::getInstance()->requestForceTheme();
    startTobrinQueryInterface(true);
    // The refresh button cannot be clicked in the first seconds in class.
    QPushButton* refresh = ui->pushButtonRefresh;
    refresh->setAttribute(Qt::WA_InputMethodTransparent);
    refresh->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The timer is bound to the screen, so it does not reach for the button after the screen is
    // gone.
    QTimer::singleShot(ClassRoomClock::delay(RefreshLockMs), Qt::CoarseTimer, this, [refresh] {
        refresh->setAttribute(Qt::WA_InputMethodTransparent, false);
        refresh->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    });
}

// The same event means three things: in class, a link that came back; during an entry, the first
// success, which starts the core; and a repeated success, which must not start it twice.
void ClassRoom::OnSignalEnterRoomSucEvent(QEvent* event)
{
    const std::string& data = static_cast<Signal_EnterRoomSucEvent*>(event)->data;
    qDebug() << "signalEnterRoomSuccess!";
    qDebug() << "OnSignalEnterRoomSucEvent : event_data:" << QString::fromStdString(data);
    if (m_inClass) {
        type = 2;
        // The link came back: the room is entered afresh, unless it has been so too often in a short time.
        if (m_signalLink->cameBack())
            reFreshClassRoom();
        return;
    }
    m_signalLink->backWhileEntering();
    // A link lost and back during the entry: the entry goes on from where it is.
    if (m_signalEntered)
        return;
    // Set before the core is started, so that a reconnect during the start ends at the test above.
    m_signalEntered = true;
    type = 2;
    // The data is passed on unparsed as one JSON string; QJsonDocument escapes quotes and control
    // characters in it.
    const QJsonObject client { { QStringLiteral("client"), QString::fromStdString(data) } };
    InitOrvale(QString::fromUtf8(QJsonDocument(client).toJson(QJsonDocument::Compact)));
}

void ClassRoom::OnAppCoreCommonCBEvent(QEvent* event)
{
    auto* core = static_cast<AppCoreCommonCBEvent*>(event);
    // Each core event stops the timer, even one without a branch below. Only CORE_INIT_SUCCESS
    // starts it again, for the room's start.
    killInitTimer();
    const QString messageType = QString::fromStdString(core->type);
    reportLog::qos(messageType, QString());
    const QString failed = QStringLiteral("进入房间失败");
    if (messageType == QLatin1String("CORE_INIT_SUCCESS")) {
        // The own line goes directly to step 4. The vendor line waits at 3 until
        // OnOrvaleAuthInfoFetchedEvent brings the room's data and moves it to 4.
        type = m_lineType == NA_CLASS_TYPE_OWN ? 4 : 3;
        OnInitCoreSuc();
        // The room's start is an engine step of its own: bounded by a new time-out (153 / 253 when it passes).
        startInitTimer();
        // Devices are requested one second after the core is up, whether or not the room has been
        // entered by then.
        QTimer::singleShot(ClassRoomClock::delay(DelayOpenDeviceMs), this, &ClassRoom::slot_delayOpenDevice);
    } else if (messageType == QLatin1String("CORE_INIT_FAIL")) {
        log(QStringLiteral("CORE_INIT_FAIL"));
        notifyEnterRoomResult(ENTER_NA_ROOM_CORE_INIT_FAILED, failed);
    } else if (messageType == QLatin1String("SELECT_SERVER_FAIL")) {
        log(QStringLiteral("BRENZO_SERVER_SELECTION_FAIL"));
        notifyEnterRoomResult(ENTER_NA_ROOM_SELECT_SERVER_FAILED, failed);
    } else if (messageType == QLatin1String("BRENZO_ENTER_ROOM_FAIL")) {
        log(QStringLiteral("BRENZO_ENTER_ROOM_FAIL"));
        notifyEnterRoomResult(ENTER_NA_ROOM_ENTER_FAILED, failed);
    } else if (messageType == QLatin1String("ENTER_ROOM_SUCCESS")) {
        log(QStringLiteral("BRENZO_ENTER_ROOM_SUCCESS"));
        // Step and flag are set before the result goes out, so code run by that signal already
        // finds the class running.
        type = 5;
        m_inClass = true;
        if (m_lineType == NA_CLASS_TYPE_OWN)
            m_signalLink->entered();
        notifyEnterRoomResult(ENTER_NA_ROOM_SUCCESS, QStringLiteral("进入房间成功"));
    } else if (messageType == QLatin1String("EXIT_ROOM_SUCCESS")) {
        log(QStringLiteral("EXIT_ROOM_SUCCESS"));
    } else {
        qDebug() << "OnAppCoreCommonCBEvent : msg =" << QString::fromStdString(core->data);
    }
}

void ClassRoom::OnOrvaleAuthInfoFetchedEvent(QEvent* event)
{
    auto* info = static_cast<Orvale_AuthInfoFetchedEvent*>(event);
    type = 4;
    m_classInfo.alias = info->room.nickname;
    m_classInfo.roomVideo = info->room.roomVideo;
    m_classInfo.chatAvaliable = info->room.chatAvaliable;
    // Added to nowMs(), the offset gives the server's time: server 5000 ms ahead of the local
    // clock gives +5000, behind it a negative value.
    m_serverTimeOffset = info->serverTime.toMSecsSinceEpoch() - ClassRoomClock::nowMs();
}

void ClassRoom::OnOrvaleSdkProcessCrashCBEvent(QEvent* event)
{
    Q_UNUSED(event);
    // Counted per class, across the refreshes of its screen.
    if (ClassRoomRun::instance().addCrash() < 2) {
        // A count of 1 refreshes the screen; 2 or more leaves the class below. Both are queued, so
        // that the screen is not torn down while it is still handling the crash event.
        QMetaObject::invokeMethod(this, "slot_btnRefresh_clicked", Qt::QueuedConnection);
        return;
    }
    // Set before the queued leave runs, so that the leaving code can tell a crash from a normal
    // end.
    m_leaveForSdkCrash = true;
    OrvaleWrapper::StopRoom();
    QMetaObject::invokeMethod(this, "slot_todoAfterExitRoomSuccess", Qt::QueuedConnection);
}

void ClassRoom::OnSignalLinkEvent(QEvent* event)
{
    // In class, and while entering once the signalling session has been started (step 1 on).
    if (m_lineType == NA_CLASS_TYPE_OWN && (m_inClass || (type >= 1 && !m_stopping)))
        m_signalLink->lost(static_cast<SignalLinkEvent*>(event)->closed);
}

void ClassRoom::OnInitCoreSuc()
{
    // UTF-8, so a nickname outside Latin-1 reaches the SDK intact.
    OrvaleWrapper::StartRoom(m_startRoomOptions.toUtf8().toStdString());
}

void ClassRoom::slot_delayOpenDevice()
{
    // The asked status must be in place before the list is requested: it makes chooseDevice open a
    // device, or record an error if the list is empty.
    m_videoStatus = DEVICE_STATUS_OPEN_ASKED;
    m_cameraMaskWidget->refreshUIByDeviceStatus(DEVICE_STATUS_OPEN_ASKED);
    m_micStatus = DEVICE_STATUS_OPEN_ASKED;
    OrvaleWrapper::GetDeviceList();
}

void ClassRoom::timerEvent(QTimerEvent* event)
{
    // Timers of the base class are passed on. The test for 0 keeps a stopped init timer from
    // claiming an event.
    if (m_initTimerId == 0 || event->timerId() != m_initTimerId) {
        QFrame::timerEvent(event);
        return;
    }
    log(QStringLiteral("BRENZO_ORVALE_INIT_TIMEOUT"));
    // Once in class a late time-out produces no result, which would otherwise throw the student
    // out of a running room.
    if (type != 5) {
        EnterNaRoomErrorCode code = ENTER_NA_ROOM_TIMEOUT;
        // The step that stalled selects the code; a step not listed, such as 0, keeps the general
        // one.
        switch (type) {
        case 1:
            code = ENTER_NA_ROOM_TIMEOUT_SIGNALLING;
            break;
        case 2:
            code = ENTER_NA_ROOM_TIMEOUT_CORE;
            break;
        case 3:
            code = ENTER_NA_ROOM_TIMEOUT_ROOM_INFO;
            break;
        case 4:
            code = ENTER_NA_ROOM_TIMEOUT_ROOM_ENTRY;
            break;
        default:
            break;
        }
        // The result leaves the room, which kills the timer too.
        notifyEnterRoomResult(code, QStringLiteral("Orvale 初始化超时"));
    }
    // A timer started with startTimer fires repeatedly until killed. After a result that already
    // killed it, this call does nothing.
    killInitTimer();
}

// Returns the screen to a state without a class: caches, lists, courseware, timers and devices. It
// works from any step of the entry, since stopping an idle timer or removing a missing view has no
// effect.
void ClassRoom::stopClassRoomTemp()
{
    releaseSlideCache(false);
    m_cameraList.Clear();
    m_micList.Clear();
    m_remoteControlUid.clear();
    m_remoteControlLocalId.clear();
    clearClassRoomUI();
    destoryDynamicCoursewareWidget();
    m_remoteVideoTimer.stop();
    m_tobrinQueryTimer.stop();
    m_helpInfoTimer.stop();
    m_teacherHelp.status = -1;
    m_studentHelp.status = -1;
    // While the class was not yet entered, this makes OnSignalLinkEvent ignore links that are lost
    // because of the stop.
    m_stopping = true;
    ++m_classStops;
    if (m_starEffects) {
        m_starEffects->close();
        m_starEffects = nullptr;
    }
    killInitTimer();
    // The statuses change before their signals, so that a device switch waiting in a nested loop
    // wakes up and finds the device closed. No close report is waited for.
    m_videoStatus = DEVICE_STATUS_CLOSED;
    emit signal_Waiting_CloseVideo_Finished();
    m_cameraMaskWidget->refreshUIByDeviceStatus(DEVICE_STATUS_CLOSED);
    m_micStatus = DEVICE_STATUS_UNAVAILABLE;
    emit signal_Waiting_CloseMic_Finished();
    // The ids are this entry's only while no later entry (of another screen) has set its own.
    if (m_classRoomIdsToken) {
        NetRequestData::clearClassRoomIds(m_classRoomIdsToken);
        // Zeroed so that a second stop does not clear ids again.
        m_classRoomIdsToken = 0;
    }
}
