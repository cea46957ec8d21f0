/*
 * Does the device checks inside the child process. run() opens the device manager, connects to the
 * parent's local server and then stays in the event loop, where framed JSON commands reach
 * _parseReceiveMsg(). A check reports through _notifyCheckResult(): at once for the speaker and
 * for a device that is missing or does not open, later for a microphone or camera, on its first
 * data block or a data time-out. Code 0 means working, 1 opened but no data in time, 2 missing,
 * ignored or not opened. A second thread watches m_connected and ends the loop when the connection
 * is gone; _exitRun() then ends the process.
 */
#include "CDeviceManagerClient.h"

#include "CDeviceManagerProxy.h"
#include "CLocalLog.h"
#include "LocalPeerCheck.h"
#include "OrvaleClient.h"
#include "sdkutil.h"

#include <browla/BrowlaApi.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QThread>
#include <QTimerEvent>

#include <cstdio>
#include <memory>
#include <thread>
#include <unistd.h>

namespace {

CDeviceManagerClient* s_instance = nullptr;
// Created in run() and released in _exitRun(); the check methods use it without a test, so they
// may run only in between.
brenzo::IDeviceManager* s_manager = nullptr;
// Set by the first data block of each kind, never cleared.
std::atomic<bool> s_audioSeen { false };
std::atomic<bool> s_videoSeen { false };

constexpr int kNameBuffer = 1024;

qint64 now()
{
    return QDateTime::currentMSecsSinceEpoch();
}

QString nameAt(int index, void (brenzo::IDeviceManager::*get)(int, char*))
{
    // Zeroed, so a getter that writes nothing yields an empty name, which the checks read as no
    // device.
    char buffer[kNameBuffer] = {};
    (s_manager->*get)(index, buffer);
    buffer[kNameBuffer - 1] = '\0';
    return QString::fromUtf8(buffer);
}

} // namespace

CDeviceManagerClient* CDeviceManagerClient::shareInstance()
{
    if (!s_instance)
        s_instance = new CDeviceManagerClient();
    return s_instance;
}

void CDeviceManagerClient::pureInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

CDeviceManagerClient::CDeviceManagerClient()
    : m_reader(CDeviceManagerProxy::kBegin, CDeviceManagerProxy::kEnd)
{ }

CDeviceManagerClient::~CDeviceManagerClient() = default;

void CDeviceManagerClient::run(int argc, char** argv, unsigned long handle, QString serverName, int timeoutMs)
{
    m_dataTimeout = timeoutMs;
    auto app = std::make_unique<QCoreApplication>(argc, argv);
    Browla_SC("app_dm_start", "DMprocess");
    s_manager = brenzo::IDeviceManager::create();
    bool ready = false;
    if (!s_manager) {
        Browla_SC("app_dm_stop", "can't get manager pointer!");
    } else {
        s_manager->setCallback(this);
        ready = s_manager->init();
    }
    if (!ready) {
        Browla_SC("app_dm_stop", "manager can't inited");
        Browla_SC("app_dm_stop", "DMprocess");
        QThread::msleep(200);
        app.reset();
        return;
    }
    Browla_SC("app_dm_stop", "manager inited success!");
    sdkutil::log("CDeviceManagerClient::run");

    m_clientSocket = new QLocalSocket();
    connect(m_clientSocket, &QLocalSocket::readyRead, this, &CDeviceManagerClient::slot_fromProxyReadyRead);
    connect(m_clientSocket, &QLocalSocket::disconnected, this, &CDeviceManagerClient::slot_disConnected);
    // signal_quit comes from the watch thread; queued, it runs quit() in the thread of the
    // application.
    connect(this, &CDeviceManagerClient::signal_quit, app.get(), &QCoreApplication::quit, Qt::QueuedConnection);
    m_clientSocket->connectToServer(serverName, QIODevice::ReadWrite);
    CLocalLog::ShareInstance()->log(QString("brenzodm connect begin"));
    bool connected = m_clientSocket->waitForConnected(OrvaleClient::waitTimeout());
    QString error = m_clientSocket->errorString();
    // Only the program that started this child may drive it.
    if (connected && !LocalPeerCheck::isProcessOfThisUser(m_clientSocket, static_cast<qint64>(handle))) {
        disconnect(m_clientSocket, nullptr, this, nullptr);
        m_clientSocket->abort();
        connected = false;
        error = "the server is not the parent process";
    }
    if (connected) {
        sdkutil::log("CDeviceManagerClient clientSocket connet success");
        // Must be true before the thread starts: _watch() would otherwise see false and ask to
        // quit at once.
        m_connected = true;
        std::thread([this] { _watch(); }).detach();
        // Commands that came with the connection are read once the loop runs.
        QMetaObject::invokeMethod(this, &CDeviceManagerClient::slot_fromProxyReadyRead, Qt::QueuedConnection);
        app->exec();
    } else {
        sdkutil::log("CDeviceManagerClient clientSocket connet fail " + error.toStdString());
    }
    sdkutil::log("CDeviceManagerClient run finish");
    Browla_SC("app_dm_stop", "DMprocess");
    QThread::msleep(200);
    _exitRun();
}

void CDeviceManagerClient::_watch()
{
    std::unique_lock<std::mutex> lock(m_watchLock);
    // The wait is limited, so the flag is read again after waitTimeout() even without a wake-up;
    // an early wake just goes round the loop once more.
    while (m_connected)
        m_watchWake.wait_for(lock, std::chrono::milliseconds(OrvaleClient::waitTimeout()));
    lock.unlock();
    emit signal_quit();
}

void CDeviceManagerClient::slot_disConnected()
{
    sdkutil::log("OrvaleClient onDisconnected");
    {
        // Changed under the lock, so the change cannot fall between the test in _watch() and its
        // wait and go unnoticed.
        std::lock_guard<std::mutex> lock(m_watchLock);
        m_connected = false;
    }
    m_watchWake.notify_all();
}

void CDeviceManagerClient::slot_fromProxyReadyRead()
{
    if (!m_clientSocket)
        return;
    if (!m_reader.readFrom(m_clientSocket, [this](const QByteArray& text) { _parseReceiveMsg(text); })) {
        sdkutil::log("CDeviceManagerClient frame too large, connection dropped");
        m_clientSocket->abort();
        slot_disConnected();
    }
}

void CDeviceManagerClient::_parseReceiveMsg(const QByteArray& text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    if (!doc.isObject())
        return;
    const QString invoke = doc.object().value("invoke").toString();
    sdkutil::log("CDeviceManagerClient child %s", invoke.toUtf8().constData());
    if (invoke == "startDeviceCheck") {
        // All three durations count from the command, not from the start of the single check. The
        // checks run one after another, so a microphone that is slow to open adds to the camera's
        // duration.
        m_micStartTime = m_camStartTime = m_speakerStartTime = now();
        // A check that finds no device leaves its name untouched, so an old one must not survive.
        m_micName.clear();
        m_cameraName.clear();
        m_speakerName.clear();
        _checkMicPhone();
        _checkCamera();
        _checkSpeaker();
    } else if (invoke == "stopDeviceCheck") {
        _exitRun();
    }
}

// An opened microphone is not reported here: the result follows as 0 from _onFirstAudioData(), or
// as 1 from timerEvent() when no data came in time. Failures are reported at once with 2.
void CDeviceManagerClient::_checkMicPhone()
{
    if (s_manager->getRecordingDeviceCount() > 0)
        m_micName = nameAt(0, &brenzo::IDeviceManager::getRecordingDeviceName);
    if (m_micName.isEmpty()) {
        _notifyCheckResult(0, m_micName, 2, "no devices", now() - m_micStartTime);
        return;
    }
    const QByteArray name = m_micName.toUtf8();
    if (s_manager->setRecordingDevice(name.constData()) && s_manager->startRecording()) {
        // Data may already have arrived, but its handler is queued to this thread and so finds the
        // timer running.
        __startMicDataTimeOutTimer(true);
        Browla_SC(
            "app_dm_check_mic", QString("open device suc waiting audio data!:%1").arg(m_micName).toUtf8().constData());
    } else {
        _notifyCheckResult(0, m_micName, 2, QString("open device error!:%1").arg(m_micName), now() - m_micStartTime);
    }
}

// Works like the microphone check, with type 1 and its own timer, so the two waits for data run
// side by side.
void CDeviceManagerClient::_checkCamera()
{
    if (s_manager->getCameraCount() >= 1)
        m_cameraName = nameAt(0, &brenzo::IDeviceManager::getCameraName);
    if (m_cameraName.isEmpty()) {
        _notifyCheckResult(1, m_cameraName, 2, "no devices", now() - m_camStartTime);
        return;
    }
    const QByteArray name = m_cameraName.toUtf8();
    if (s_manager->openCamera(name.constData(), 320, 240, 0)) {
        __startCamDataTimeOutTimer(true);
        Browla_SC("app_dm_check_camera",
            QString("open device suc waiting camera data!:%1").arg(m_cameraName).toUtf8().constData());
    } else {
        _notifyCheckResult(
            1, m_cameraName, 2, QString("open device error!:%1").arg(m_cameraName), now() - m_camStartTime);
    }
}

// No data is awaited from a speaker, so opening it decides the result: 0 or 2, with no timer.
void CDeviceManagerClient::_checkSpeaker()
{
    QString skipped;
    const int count = s_manager->getPlayoutDeviceCount();
    for (int i = 0; i < count; ++i) {
        m_speakerName = nameAt(i, &brenzo::IDeviceManager::getPlayoutDeviceName);
        // Takes the first device whose name matches neither filter. With "HDMI out" and "Headset"
        // the first goes to skipped and the second ends the loop; the parent then gets 2 with
        // "ignore devices:HDMI out, " and after it 0 if "Headset" opens. CCheckEnvWrapper keeps
        // the later of the two.
        if (m_speakerName.contains("NVIDIA", Qt::CaseInsensitive)
            || m_speakerName.contains("HDMI", Qt::CaseInsensitive)) {
            skipped += m_speakerName + ", ";
            // Cleared so that a list of nothing but ignored devices ends with an empty name and
            // the "no devices" report.
            m_speakerName.clear();
            continue;
        }
        break;
    }
    if (!skipped.isEmpty())
        _notifyCheckResult(2, m_speakerName, 2, QString("ignore devices:%1").arg(skipped), now() - m_speakerStartTime);
    if (m_speakerName.isEmpty()) {
        _notifyCheckResult(2, m_speakerName, 2, "no devices", now() - m_speakerStartTime);
        return;
    }
    const QByteArray name = m_speakerName.toUtf8();
    if (s_manager->setPlayoutDevice(name.constData()) && s_manager->startPlayout())
        _notifyCheckResult(
            2, m_speakerName, 0, QString("open device suc! %1").arg(m_speakerName), now() - m_speakerStartTime);
    else
        _notifyCheckResult(
            2, m_speakerName, 2, QString("open device error! %1").arg(m_speakerName), now() - m_speakerStartTime);
}

void CDeviceManagerClient::onReceivedAudioRecordData(
    const unsigned char*, unsigned int, unsigned int, unsigned int, unsigned int)
{
    // exchange() returns the old value, so a single block posts the handler even if two arrive at
    // the same time; later blocks cost one atomic access and their data is not looked at.
    if (!s_audioSeen.exchange(true))
        QMetaObject::invokeMethod(this, &CDeviceManagerClient::_onFirstAudioData, Qt::QueuedConnection);
}

void CDeviceManagerClient::onReceivedVideoCaptureData(const char*, const unsigned char*, const unsigned char*,
    const unsigned char*, unsigned int, unsigned int, unsigned int, unsigned int, unsigned int, brenzo::VideoRotation)
{
    if (!s_videoSeen.exchange(true))
        QMetaObject::invokeMethod(this, &CDeviceManagerClient::_onFirstVideoData, Qt::QueuedConnection);
}

void CDeviceManagerClient::onError()
{
    Browla_SC("app_dm_check_error", "from dll callback!");
}

void CDeviceManagerClient::onLogInfo(const char* text)
{
    Browla_SC("app_dm_check_loginfo", text ? text : "");
}

void CDeviceManagerClient::_onFirstAudioData()
{
    // Data that comes after the time-out is still reported, as a 0 following the 1.
    _notifyCheckResult(
        0, m_micName, 0, QString("open device suc wait mic data suc! - %1").arg(m_micName), now() - m_micStartTime);
    __startMicDataTimeOutTimer(false);
}

void CDeviceManagerClient::_onFirstVideoData()
{
    _notifyCheckResult(1, m_cameraName, 0, QString("open device suc wait cam data suc! - %1").arg(m_cameraName),
        now() - m_camStartTime);
    __startCamDataTimeOutTimer(false);
}

void CDeviceManagerClient::__startMicDataTimeOutTimer(bool start)
{
    if (m_micDataTimerId != 0) {
        killTimer(m_micDataTimerId);
        m_micDataTimerId = 0;
    }
    if (start)
        m_micDataTimerId = startTimer(m_dataTimeout);
}

void CDeviceManagerClient::__startCamDataTimeOutTimer(bool start)
{
    if (m_camDataTimerId != 0) {
        killTimer(m_camDataTimerId);
        m_camDataTimerId = 0;
    }
    if (start)
        m_camDataTimerId = startTimer(m_dataTimeout);
}

void CDeviceManagerClient::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != 0 && event->timerId() == m_camDataTimerId) {
        // A Qt timer repeats; ending it first keeps it to one time-out report.
        __startCamDataTimeOutTimer(false);
        _notifyCheckResult(1, m_cameraName, 1, QString("open device suc wait cam data timeout! %1").arg(m_cameraName),
            now() - m_camStartTime);
    } else if (event->timerId() != 0 && event->timerId() == m_micDataTimerId) {
        __startMicDataTimeOutTimer(false);
        _notifyCheckResult(0, m_micName, 1, QString("open device suc wait mic data timeout! %1").arg(m_micName),
            now() - m_micStartTime);
    } else {
        QObject::timerEvent(event);
    }
}

void CDeviceManagerClient::_notifyCheckResult(int type, QString name, int code, QString message, qint64 duration)
{
    static const char* const events[]
        = { "app_dm_check_mic", "app_dm_check_camera", "app_dm_check_speaker", "app_dm_check_unknow" };
    Browla_SC(events[type >= 0 && type <= 2 ? type : 3], message.toUtf8().constData());
    const QJsonObject msg { { "invoke", "DeviceCheckResult" }, { "type", type }, { "name", name }, { "code", code },
        { "message", message }, { "duration", static_cast<double>(duration) } };
    _sendToPorxyProcess(QString::fromUtf8(QJsonDocument(msg).toJson()));
}

void CDeviceManagerClient::_sendToPorxyProcess(const QString& data)
{
    // Queued, so the socket is touched in its own thread and results go out in order once the
    // running command is done: the three checks have returned before the first result is written.
    // The slot is looked up by its name at run time, so a rename must be made in this string too.
    QMetaObject::invokeMethod(this, "slot_sendToProxyProcess", Qt::QueuedConnection, Q_ARG(QString, data));
}

void CDeviceManagerClient::slot_sendToProxyProcess(QString data)
{
    if (!m_clientSocket || m_clientSocket->state() != QLocalSocket::ConnectedState)
        return;
    m_clientSocket->write(m_reader.frame(data.toUtf8()));
    m_clientSocket->flush();
}

void CDeviceManagerClient::_exitRun()
{
    __startMicDataTimeOutTimer(false);
    __startCamDataTimeOutTimer(false);
    if (s_manager) {
        // The callback is taken away before the devices are stopped and the manager is released,
        // so that this object is not called during the shutdown.
        s_manager->setCallback(nullptr);
        s_manager->stopRecording();
        s_manager->stopPlayout();
        s_manager->closeCamera(m_cameraName.toUtf8().constData());
        s_manager->uninit();
        s_manager->release();
        s_manager = nullptr;
    }
    // _exit() skips destructors, exit handlers and the flushing of stdio, so the log and the stdio
    // buffers are written out by hand. Skipping destructors also suits the detached watch thread,
    // which may still be using this object.
    CLocalLog::ShareInstance()->flush();
    std::fflush(nullptr);
    ::_exit(0);
}
