/*
 * Runs the child process that hosts the classroom SDK for its parent. run() maps the three video
 * segments, connects to the parent's server and checks who owns it, then turns the event loop
 * until the connection ends. Commands arrive as framed JSON, pass from ReadyRead() to parseJson()
 * and become SDK calls. SDK callbacks go the other way: the C functions find the client through
 * s_client and post JSON, with video pixels placed in a segment before their notification.
 * Separate locks guard the segments, the output and the connection watch.
 */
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
#include <QSocketNotifier>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// The C callbacks have no context argument, so this is their way to the object; while it is null
// they drop what they are given.
OrvaleClient* s_client = nullptr;

// A null value leaves the field as it was. Longer text is cut to kTextSize - 1 bytes, and strncpy
// fills the rest of a shorter one with zeros, so no tail of an earlier text remains.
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

// The frame types in the order of OrvaleClient's per-type members; -1 for any other text.
int frameTypeIndex(const char* type)
{
    // The position in this table is the index into m_videoQueued, m_videoText and m_videoCore, so
    // a new type needs those arrays enlarged as well.
    static const char* const kTypes[3]
        = { "CAPTURE_VIDEO_PREVIEW_DATA", "CAPTURE_VIDEO_SETTING_DATA", "CAPTURE_VIDEO_REMOTE_DATA" };
    for (int i = 0; i < 3; ++i) {
        if (type && std::strcmp(type, kTypes[i]) == 0)
            return i;
    }
    return -1;
}

QByteArray videoMessage(int coreId, const char* type)
{
    const QJsonObject msg { { "invoke", "child_videoDataCB" }, { "coreid", coreId },
        { "type", QString::fromUtf8(type ? type : "") } };
    return QJsonDocument(msg).toJson();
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

// Reports size and volume; the samples themselves are not part of the message.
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
    // The frame must be in the segment before the notification leaves, or the parent would read
    // the previous frame on its arrival.
    s_client->setVideoData(type, second, data, size, width, height, last);
    s_client->sendVideoNotification(coreId, type);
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
    // A client constructed later may have taken the pointer over; it must then stay.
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
    // A value of 5000 gives 5000; an unset variable, text that is no number, 0 or a negative value
    // gives 30000.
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
    // A failed attach is logged and does not stop the run: lock() on such a segment answers null,
    // and setVideoData() then drops frames of that type.
    if (!m_localVideoMemory->attach(kOrvaleFrameRecordSize))
        sdkutil::log("m_localVideoMemory.attach fail ");
    if (!m_remoteVideoMemory->attach(kOrvaleFrameRecordSize))
        sdkutil::log("m_remoteVideoMemory.attach fail ");
    if (!m_settingVideoMemory->attach(kOrvaleFrameRecordSize))
        sdkutil::log("m_settingVideoMemory.attach fail ");

    m_socket = new QLocalSocket();
    m_socket->connectToServer(serverName, QIODevice::ReadWrite);
    CLocalLog::ShareInstance()->log(QString("brenzosdk connect begin"));
    // The event loop is not running yet, so the connection is awaited by blocking.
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
        // The signal is emitted on the watch thread; the queued connection carries the quit over
        // to the application's thread.
        connect(this, &OrvaleClient::signal_quit, &app, &QCoreApplication::quit, Qt::QueuedConnection);
        // A duplicate descriptor lets SDK threads write without touching the QLocalSocket, which
        // belongs to this thread. It has its own lifetime too: closeOutput() closes it apart from
        // the socket.
        const int fd = ::fcntl(static_cast<int>(m_socket->socketDescriptor()), F_DUPFD_CLOEXEC, 0);
        if (fd >= 0) {
            m_outNotifier = new QSocketNotifier(fd, QSocketNotifier::Write, this);
            m_outNotifier->setEnabled(false);
            connect(m_outNotifier, &QSocketNotifier::activated, this, &OrvaleClient::writeOutbox);
            // Until the descriptor is set, postLocked() drops messages. The lock makes the change
            // visible to the SDK threads.
            std::lock_guard<std::mutex> lock(m_outLock);
            m_outFd = fd;
        } else {
            sdkutil::log("OrvaleClient no descriptor to write: %s", std::strerror(errno));
        }
        // m_connected is already true here; otherwise watch() would ask for the quit at once.
        std::thread([this] { watch(); }).detach();
        // Data that came with the connection is read once the loop runs.
        QMetaObject::invokeMethod(this, &OrvaleClient::ReadyRead, Qt::QueuedConnection);
        app.exec();
        // Callbacks that come after the loop find no descriptor and their messages are dropped, as
        // nobody would empty the outbox any more.
        closeOutput();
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

// Runs on its own thread and asks for the quit once the connection is marked as ended. A timeout
// just tests the flag again; it does not end a quiet connection.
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
    // The output is closed before the watch thread is woken. The flag changes under the watch
    // lock, so the change cannot slip in between the watcher's test and its sleep and go
    // unnoticed. A second call finds everything closed and changes nothing.
    closeOutput();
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
    // A false result means the stream can no longer be split into messages, so the connection is
    // given up. The explicit onDisconnected() makes the run end whether or not abort() emits the
    // signal.
    if (!m_reader.readFrom(m_socket, [this](const QByteArray& text) { parseJson(text); })) {
        sdkutil::log("OrvaleClient frame too large, connection dropped");
        m_socket->abort();
        onDisconnected();
    }
}

void OrvaleClient::send(const QByteArray& message)
{
    // Framing is done before the lock is taken, which keeps the time other threads wait short.
    const QByteArray framed = m_reader.frame(message);
    std::lock_guard<std::mutex> lock(m_outLock);
    postLocked(framed);
}

void OrvaleClient::sendVideoNotification(int coreId, const char* type)
{
    const int index = frameTypeIndex(type);
    // A type outside the table has no slot to track it, so its notifications are sent one by one
    // and never merged.
    if (index < 0) {
        send(videoMessage(coreId, type));
        return;
    }
    std::lock_guard<std::mutex> lock(m_outLock);
    // The text of a type's notification is made once per core.
    if (m_videoText[index].isEmpty() || m_videoCore[index] != coreId) {
        m_videoText[index] = m_reader.frame(videoMessage(coreId, type));
        m_videoCore[index] = coreId;
    }
    postLocked(m_videoText[index], index);
}

void OrvaleClient::slot_socketSendData(QString data)
{
    send(data.toUtf8());
}

// Example: of a 100-byte video notification the socket takes 60. The other 40 go to the outbox and
// the type's end mark becomes 40. Further notifications of that type return early until
// writeOutbox() has brought the mark down to 0.
void OrvaleClient::postLocked(const QByteArray& framed, int video)
{
    if (m_outFd < 0)
        return;
    // The parent reads the segment when the waiting notification arrives: it gets the newer frame with it.
    if (video >= 0 && m_videoQueued[video] > 0)
        return;
    const char* data = framed.constData();
    int left = framed.size();
    // With bytes already waiting, a direct write would overtake them and could land in the middle
    // of a half-sent message, so the new one joins the end.
    if (m_outbox.isEmpty()) {
        while (left > 0) {
            // MSG_DONTWAIT keeps an SDK thread from blocking on a slow parent, and MSG_NOSIGNAL
            // turns a closed connection into an error instead of a SIGPIPE that would end the
            // process.
            const ssize_t n = ::send(m_outFd, data, static_cast<size_t>(left), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                data += n;
                left -= static_cast<int>(n);
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
                return; // the connection is gone: the message is lost with it
            } else {
                break;
            }
        }
        if (left == 0)
            return;
        // A notifier may be switched only on its own thread, and this code can run on an SDK
        // thread, so the call is queued. It is needed just when the outbox goes from empty to
        // filled.
        QMetaObject::invokeMethod(this, &OrvaleClient::armOutbox, Qt::QueuedConnection);
    }
    // Only the unsent tail is kept. For video the new outbox size is the position where this
    // notification ends, counted from the front.
    m_outbox.append(data, left);
    if (video >= 0)
        m_videoQueued[video] = m_outbox.size();
}

void OrvaleClient::armOutbox()
{
    std::lock_guard<std::mutex> lock(m_outLock);
    // Tested again because closeOutput() may have deleted the notifier or cleared the outbox while
    // this call was queued.
    if (m_outNotifier && !m_outbox.isEmpty())
        m_outNotifier->setEnabled(true);
}

// Sends from the front until the outbox is empty, the socket is full or the connection fails. The
// sent bytes are cut off once at the end, not after each send.
void OrvaleClient::writeOutbox()
{
    std::lock_guard<std::mutex> lock(m_outLock);
    int sent = 0;
    bool gone = m_outFd < 0;
    while (!gone && sent < m_outbox.size()) {
        const ssize_t n = ::send(m_outFd, m_outbox.constData() + sent, static_cast<size_t>(m_outbox.size() - sent),
            MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0)
            sent += static_cast<int>(n);
        else if (n < 0 && errno == EINTR)
            continue;
        else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        else
            gone = true;
    }
    // On a lost connection the whole outbox counts as sent. That empties it, and the notifier is
    // switched off below.
    if (gone)
        sent = m_outbox.size();
    m_outbox.remove(0, sent);
    // The marks move with the front of the outbox: after 120 bytes sent, an end of 300 becomes 180
    // and an end of 90 becomes 0, which lets that type send its next notification.
    for (int& end : m_videoQueued)
        end = std::max(0, end - sent);
    // A socket with free space is writable all the time, so an enabled notifier with nothing to
    // send would keep the event loop spinning.
    if (m_outbox.isEmpty() && m_outNotifier)
        m_outNotifier->setEnabled(false);
}

void OrvaleClient::closeOutput()
{
    // The notifier goes first because it watches the descriptor closed below. It belongs to the
    // main thread, so this method must run there.
    delete m_outNotifier;
    m_outNotifier = nullptr;
    std::lock_guard<std::mutex> lock(m_outLock);
    if (m_outFd >= 0)
        ::close(m_outFd);
    m_outFd = -1;
    m_outbox.clear();
    for (int& end : m_videoQueued)
        end = 0;
}

void OrvaleClient::setVideoData(
    const char* type, const char* second, const char* data, unsigned size, int width, int height, int last)
{
    const char* t = type ? type : "";
    // Held from the choice of the segment to the end of the write, so run() cannot delete the
    // segment in between and two SDK threads cannot fill records at once.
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
    // Null means the segment is not attached or its semaphore could not be taken. Nothing is held
    // then, so there is nothing to unlock.
    if (!rec)
        return;
    copyText(rec->type, type);
    copyText(rec->second, second);
    rec->size = size;
    rec->width = width;
    rec->height = height;
    rec->last = last;
    // The copy is bounded by the pixel field, while the record's size member keeps the size the
    // SDK reported.
    if (data)
        std::memcpy(rec->pixels, data, qMin<unsigned>(size, OrvaleFrameRecord::kPixelBytes));
    segment->unlock();
}

void OrvaleClient::endNow()
{
    // A frame write under way is finished first and no other begins: the segment's lock goes back to the parent
    // when the process ends, and a record cut off halfway would be read as a whole frame.
    m_segmentsLock.lock();
    // _exit() runs no destructors or exit handlers and flushes no stdio buffers, so the log and
    // the open streams are written out by hand first.
    CLocalLog::ShareInstance()->flush();
    std::fflush(nullptr);
    ::_exit(0);
}

void OrvaleClient::parseJson(const QByteArray& text)
{
    // Text that is not a JSON object yields an empty one; its invoke is then empty, no branch
    // matches and the message has no effect. A missing coreid reads as 0.
    const QJsonObject obj = QJsonDocument::fromJson(text).object();
    const QString invoke = obj.value("invoke").toString();
    qDebug() << "OrvaleProxy child " << invoke;
    sdkutil::log("OrvaleProxy child %s", invoke.toUtf8().constData());
    const int coreId = obj.value("coreid").toInt();
    // The returned byte array is a temporary: the pointer from constData() stays valid until the
    // SDK call it is passed to has returned, not longer.
    auto utf8 = [&obj](const char* key) { return obj.value(key).toString().toUtf8(); };
    OrvaleLoader* sdk = OrvaleLoader::getInstance();
    // The callbacks are registered before initCore(), so what the SDK reports during
    // initialisation already has a receiver.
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
