#include "OrvaleClient.h"

#include "CLocalLog.h"
#include "MacSharedMemory.h"
#include "OrvaleLoader.h"
#include "sdkutil.h"

#include <browla/BrowlaApi.h>

#include <QCoreApplication>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QThread>

#include <cstdio>
#include <cstring>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

OrvaleClient* s_client = nullptr;

void copyText(char* field, const char* value)
{
    if (!value)
        return;
    std::strncpy(field, value, OrvaleFrameRecord::kTextSize - 1);
    field[OrvaleFrameRecord::kTextSize - 1] = '\0';
}

void sendCommon(const char* invoke, int coreId, int error, const char* json)
{
    sdkutil::log("OrvaleClient %s %s", invoke, json ? json : "");
    if (!s_client)
        return;
    const QJsonObject msg { { "invoke", invoke }, { "coreid", coreId }, { "error", error },
        { "jsondata", QString::fromUtf8(json ? json : "") } };
    s_client->send(QJsonDocument(msg).toJson());
}

// Ends the child at once, as the parent asked; the log is written out first.
[[noreturn]] void endNow()
{
    CLocalLog::ShareInstance()->flush();
    std::fflush(nullptr);
    ::_exit(0);
}

} // namespace

extern "C" {

void child_appSignalCommonCB(int coreId, int error, const char* json)
{
    sendCommon("child_appSignalCommonCB", coreId, error, json);
}

void child_appNetworkCommonCB(int coreId, int error, const char* json)
{
    sendCommon("child_appNetworkCommonCB", coreId, error, json);
}

void child_appLogCommonCB(int coreId, int error, const char* json)
{
    sendCommon("child_appLogCommonCB", coreId, error, json);
}

void child_appCoreCommonCB(int coreId, int error, const char* json)
{
    sendCommon("child_appCoreCommonCB", coreId, error, json);
}

void child_deviceCommonCB(int coreId, int error, const char* json)
{
    sendCommon("child_deviceCommonCB", coreId, error, json);
}

void child_audioDataCB(int coreId, const char* type, const char* handle, char* data, unsigned size, unsigned volume)
{
    if (!s_client)
        return;
    const QJsonObject msg { { "invoke", "child_audioDataCB" }, { "coreid", coreId },
        { "type", QString::fromUtf8(type ? type : "") }, { "handle", QString::fromUtf8(handle ? handle : "") },
        { "dataSize", static_cast<qint64>(size) }, { "volume", static_cast<qint64>(volume) } };
    s_client->send(QJsonDocument(msg).toJson());
}

void child_videoDataCB(
    int coreId, const char* type, const char* second, char* data, unsigned size, int width, int height, int last)
{
    if (!s_client)
        return;
    s_client->setVideoData(type, second, data, size, width, height, last);
    const QJsonObject msg { { "invoke", "child_videoDataCB" }, { "coreid", coreId },
        { "type", QString::fromUtf8(type ? type : "") } };
    s_client->send(QJsonDocument(msg).toJson());
}

} // extern "C"

OrvaleClient::OrvaleClient()
    : m_reader(SubProcessFraming::kOrvaleBegin, SubProcessFraming::kOrvaleEnd)
{
    s_client = this;
}

OrvaleClient::~OrvaleClient()
{
    sdkutil::log("OrvaleClient destruct");
    if (s_client == this)
        s_client = nullptr;
}

OrvaleClient* OrvaleClient::instance()
{
    return s_client;
}

int OrvaleClient::waitTimeout()
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("LUMO_SDKPROC_WAIT_MS", &ok);
    return ok && ms > 0 ? ms : 30000;
}

bool OrvaleClient::serverIsParent(unsigned long handle) const
{
    ucred cred {};
    socklen_t len = sizeof(cred);
    if (::getsockopt(static_cast<int>(m_socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    return cred.uid == ::getuid() && static_cast<unsigned long>(cred.pid) == handle;
}

void OrvaleClient::run(int argc, char** argv, unsigned long handle, QString serverName, QString localKey,
    QString settingKey, QString remoteKey)
{
    QCoreApplication app(argc, argv);
    Browla_SC("app_render_start", "sdkprocess");
    sdkutil::log("OrvaleClient::run");

    auto make = [](const QString& key) {
        auto* memory = new MacSharedMemory();
        memory->setKey(key);
        return memory;
    };
    m_localVideoMemory = make(localKey);
    m_settingVideoMemory = make(settingKey);
    m_remoteVideoMemory = make(remoteKey);
    if (!m_localVideoMemory->attach(kOrvaleFrameRecordSize))
        sdkutil::log("m_localVideoMemory.attach fail ");
    if (!m_remoteVideoMemory->attach(kOrvaleFrameRecordSize))
        sdkutil::log("m_remoteVideoMemory.attach fail ");
    if (!m_settingVideoMemory->attach(kOrvaleFrameRecordSize))
        sdkutil::log("m_settingVideoMemory.attach fail ");

    m_socket = new QLocalSocket();
    m_socket->connectToServer(serverName, QIODevice::ReadWrite);
    CLocalLog::ShareInstance()->log(QString("brenzosdk connect begin"));
    bool connected = m_socket->waitForConnected(waitTimeout());
    QString error = m_socket->errorString();
    // Only the program that started this child may drive it.
    if (connected && !serverIsParent(handle)) {
        m_socket->abort();
        connected = false;
        error = "the server is not the parent process";
    }
    if (connected) {
        qDebug() << "brenzosdk connect suc";
        m_connected = true;
        connect(m_socket, &QLocalSocket::readyRead, this, &OrvaleClient::ReadyRead);
        connect(m_socket, &QLocalSocket::disconnected, this, &OrvaleClient::onDisconnected);
        sdkutil::log("OrvaleClient clientSocket connet success");
        connect(this, &OrvaleClient::signal_quit, &app, &QCoreApplication::quit, Qt::QueuedConnection);
        m_running = true;
        std::thread([this] { watch(); }).detach();
        // Data that came with the connection is read once the loop runs.
        QMetaObject::invokeMethod(this, &OrvaleClient::ReadyRead, Qt::QueuedConnection);
        app.exec();
        m_running = false;
    } else {
        qDebug() << "brenzosdk connect fail " << error;
        sdkutil::log("OrvaleClient clientSocket connet fail " + error.toStdString());
    }

    // SDK threads may still deliver frames: they take the staging lock too.
    std::unique_lock<std::mutex> segmentsLock(m_segmentsLock);
    for (ISharedMemory** segment : { &m_localVideoMemory, &m_remoteVideoMemory, &m_settingVideoMemory }) {
        if ((*segment)->isAttached()) {
            (*segment)->detach();
            delete *segment;
            *segment = nullptr;
        }
    }
    segmentsLock.unlock();
    sdkutil::log("OrvaleClient run finish");
    Browla_SC("app_render_stop", "sdkprocess");
    CLocalLog::ShareInstance()->flush();
    QThread::msleep(200);
}

void OrvaleClient::watch()
{
    std::unique_lock<std::mutex> lock(m_watchLock);
    while (m_connected)
        m_watchWake.wait_for(lock, std::chrono::milliseconds(waitTimeout()));
    lock.unlock();
    emit signal_quit();
}

void OrvaleClient::onDisconnected()
{
    sdkutil::log("OrvaleClient onDisconnected");
    {
        std::lock_guard<std::mutex> lock(m_watchLock);
        m_connected = false;
    }
    m_watchWake.notify_all();
}

void OrvaleClient::ReadyRead()
{
    if (!m_socket)
        return;
    if (!m_reader.readFrom(m_socket, [this](const QByteArray& text) { parseJson(text); })) {
        sdkutil::log("OrvaleClient frame too large, connection dropped");
        m_socket->abort();
        onDisconnected();
    }
}

void OrvaleClient::send(const QByteArray& message)
{
    const QString text = QString::fromUtf8(message);
    if (QThread::currentThread() == thread()) {
        slot_socketSendData(text);
        return;
    }
    // After the loop has ended nobody would run the call; the message is lost with the connection anyway.
    if (!m_running)
        return;
    QMetaObject::invokeMethod(this, "slot_socketSendData", Qt::BlockingQueuedConnection, Q_ARG(QString, text));
}

void OrvaleClient::slot_socketSendData(QString data)
{
    if (!m_socket || m_socket->state() != QLocalSocket::ConnectedState)
        return;
    m_socket->write(m_reader.frame(data.toUtf8()));
    m_socket->flush();
}

void OrvaleClient::setVideoData(
    const char* type, const char* second, const char* data, unsigned size, int width, int height, int last)
{
    const char* t = type ? type : "";
    std::lock_guard<std::mutex> lock(m_segmentsLock);
    ISharedMemory* segment = nullptr;
    if (std::strcmp(t, "CAPTURE_VIDEO_REMOTE_DATA") == 0)
        segment = m_remoteVideoMemory;
    else if (std::strcmp(t, "CAPTURE_VIDEO_SETTING_DATA") == 0)
        segment = m_settingVideoMemory;
    else if (std::strcmp(t, "CAPTURE_VIDEO_PREVIEW_DATA") == 0)
        segment = m_localVideoMemory;
    if (!segment)
        return;
    // Written in place, the segment held meanwhile; what a frame leaves out stays as the last frame left it.
    auto* rec = static_cast<OrvaleFrameRecord*>(segment->lock(kOrvaleFrameRecordSize));
    if (!rec)
        return;
    copyText(rec->type, type);
    copyText(rec->second, second);
    rec->size = size;
    rec->width = width;
    rec->height = height;
    rec->last = last;
    if (data)
        std::memcpy(rec->pixels, data, qMin<unsigned>(size, OrvaleFrameRecord::kPixelBytes));
    segment->unlock();
}

void OrvaleClient::parseJson(const QByteArray& text)
{
    const QJsonObject obj = QJsonDocument::fromJson(text).object();
    const QString invoke = obj.value("invoke").toString();
    qDebug() << "OrvaleProxy child " << invoke;
    sdkutil::log("OrvaleProxy child %s", invoke.toUtf8().constData());
    const int coreId = obj.value("coreid").toInt();
    auto utf8 = [&obj](const char* key) { return obj.value(key).toString().toUtf8(); };
    OrvaleLoader* sdk = OrvaleLoader::getInstance();
    if (invoke == "initCore") {
        sdk->registerSignalCommonCallBack(coreId, child_appSignalCommonCB);
        sdk->registerNetworkCommonCallBack(coreId, child_appNetworkCommonCB);
        sdk->registerLogCommonCallBack(coreId, child_appLogCommonCB);
        sdk->registerCoreCommonCallBack(coreId, child_appCoreCommonCB);
        sdk->registerAudioDataCallBack(coreId, child_audioDataCB);
        sdk->registerVideoDataCallBack(coreId, child_videoDataCB);
        sdk->registerDeviceCommonCallBack(coreId, child_deviceCommonCB);
        sdk->initCore(coreId, obj.value("type").toInt(), utf8("opt").constData());
    } else if (invoke == "destroyCore" || invoke == "stopRoom") {
        endNow();
    } else if (invoke == "startRoom") {
        sdk->startRoom(coreId, utf8("opt").constData());
    } else if (invoke == "setLogLevel") {
        sdk->setLogLevel(coreId, obj.value("level").toInt());
    } else if (invoke == "setCameraCtrl") {
        sdk->setCameraCtrl(coreId, utf8("opt").constData());
    } else if (invoke == "setMicphoneCtrl") {
        sdk->setMicphoneCtrl(coreId, utf8("opt").constData());
    } else if (invoke == "setSpeakerCtrl") {
        sdk->setSpeakerCtrl(coreId, utf8("opt").constData());
    } else if (invoke == "sendSignalMessage") {
        sdk->sendSignalMessage(coreId, utf8("data").constData());
    } else if (invoke == "setFaceConfig") {
        sdk->setFaceConfig(utf8("opt").constData());
    } else if (invoke == "setCloudConfig") {
        sdk->setCloudConfig(utf8("key").constData(), utf8("value").constData());
    } else if (invoke == "destroyAll") {
        sdk->destroyAll();
    }
}
