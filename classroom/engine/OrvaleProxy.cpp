/*
 * Starts the child process, talks to it over a local socket and turns its messages into callback
 * calls. createSdkProcess() sets up the server, the three video segments and the child; setup
 * commands wait in m_commands until newConnection() accepts the child and runs them in order,
 * while the other socket commands need the connection to exist already. Incoming bytes go from
 * serverReadyRead() through m_reader to parseMsg(), which picks the callback, and video goes on to
 * onVideoNotification(). A callback may call destroySdkProcess(), so code that runs after one
 * checks the members again before using them.
 */
#include "OrvaleProxy.h"

#include "JsonRead.h"

#include "LocalPeerCheck.h"
#include "MacSharedMemory.h"
#include "reportLog.h"
#include "sdkutil.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QProcess>
#include <QUuid>

#include <cstring>
#include <limits>

namespace {

OrvaleProxy* s_proxy = nullptr;

// Builds the JSON text of one command: the given members plus its name under "invoke".
QByteArray command(const char* invoke, QJsonObject members = QJsonObject())
{
    members.insert("invoke", QString::fromLatin1(invoke));
    return QJsonDocument(members).toJson();
}

// Null becomes an empty string. The result owns its characters, so a buffered command does not
// depend on the caller's pointer.
QString text(const char* value)
{
    return QString::fromUtf8(value ? value : "");
}

// Moves at past the expected bytes only if all of them are there; on a mismatch at stays where it
// was.
bool skip(const char*& at, const char* end, const char* expected, size_t length)
{
    if (static_cast<size_t>(end - at) < length || std::memcmp(at, expected, length) != 0)
        return false;
    at += length;
    return true;
}

// A frame notification exactly as the child writes it (Qt's indented JSON of its three members), read without a JSON
// parse; false for any other text, which is parsed in full.
bool readVideoNotification(const QByteArray& frameText, int& coreId, QLatin1String& type)
{
    // QJsonObject writes its keys in sorted order, so coreid, invoke and type always follow each
    // other like this. The sizes below subtract 1 for the terminating zero of each array.
    static const char head[] = "{\n    \"coreid\": ";
    static const char middle[] = ",\n    \"invoke\": \"child_videoDataCB\",\n    \"type\": \"";
    static const char tail[] = "\"\n}";
    const char* at = frameText.constData();
    const char* const end = at + frameText.size();
    if (!skip(at, end, head, sizeof head - 1))
        return false;
    const bool negative = at < end && *at == '-';
    at += negative;
    const char* const digits = at;
    qint64 value = 0;
    // Stops after 11 digits, enough to tell that a number is too long while value still fits in 64
    // bits.
    while (at < end && *at >= '0' && *at <= '9' && at - digits < 11)
        value = value * 10 + (*at++ - '0');
    // Refuses no digits, more than 10 digits, and leading zeros such as 007; a single 0 passes.
    if (at == digits || at - digits > 10 || (*digits == '0' && at - digits > 1))
        return false;
    value = negative ? -value : value;
    // Ten digits can still exceed an int: 2147483647 passes, 2147483648 is left to the full parse.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return false;
    if (!skip(at, end, middle, sizeof middle - 1))
        return false;
    // An escape or control character ends the scan, and the tail then fails to match, so such a
    // type takes the full parse. The type found here points into frameText and is valid only as
    // long as that is.
    const char* const typeStart = at;
    while (at < end && *at != '"' && *at != '\\' && static_cast<unsigned char>(*at) >= 0x20)
        ++at;
    type = QLatin1String(typeStart, static_cast<int>(at - typeStart));
    if (!skip(at, end, tail, sizeof tail - 1))
        return false;
    // Only white space may follow, such as the newline that ends Qt's indented JSON.
    for (; at < end; ++at) {
        if (*at != ' ' && *at != '\n' && *at != '\r' && *at != '\t')
            return false;
    }
    coreId = static_cast<int>(value);
    return true;
}

} // namespace

OrvaleProxy* OrvaleProxy::getInstance()
{
    if (!s_proxy)
        s_proxy = new OrvaleProxy();
    return s_proxy;
}

// Lets a caller find out whether a proxy exists without creating one, as getInstance() would.
bool OrvaleProxy::hasInstance()
{
    return s_proxy != nullptr;
}

OrvaleProxy::OrvaleProxy()
    : m_reader(SubProcessFraming::kOrvaleBegin, SubProcessFraming::kOrvaleEnd)
{
    sdkutil::log("OrvaleProxy::OrvaleProxy");
}

OrvaleProxy::~OrvaleProxy()
{
    destroySdkProcess();
}

QString OrvaleProxy::serverName() const
{
    return m_server ? m_server->serverName() : QString();
}

qint64 OrvaleProxy::childProcessId() const
{
    return m_process ? m_process->processId() : 0;
}

void OrvaleProxy::createSdkProcess()
{
    // m_server also marks the setup as done, even if a later step failed. A new attempt needs
    // destroySdkProcess() first.
    if (m_server)
        return;
    m_server = new QLocalServer(this);
    // Only this user may connect; isOwnChild() narrows it to the child started below.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &OrvaleProxy::newConnection);
    if (m_server->listen(QUuid::createUuid().toString()))
        reportLog::qos("app_createLocalServer", "suc");
    else
        reportLog::qos("app_createLocalServer", m_server->errorString());

    m_segmentKeys.clear();
    MacSharedMemory::sweepEndedRuns();
    // The order local, setting, remote is also the order of the keys on the child's command line,
    // so the two must change together.
    ISharedMemory** segments[3] = { &m_localVideoMemory, &m_settingVideoMemory, &m_remoteVideoMemory };
    const char* failures[3]
        = { "app_m_localVideoMemory_fail", "app_m_settingVideoMemory_fail", "app_m_remoteVideoMemory_fail" };
    // A failed segment does not end the loop, so each failure is reported under its own name.
    for (int i = 0; i < 3; ++i) {
        delete *segments[i];
        auto* memory = new MacSharedMemory();
        const QString key = MacSharedMemory::newKey();
        memory->setKey(key);
        if (!memory->create(kOrvaleFrameRecordSize)) {
            reportLog::qos(failures[i], QString());
            m_segmentsFailed = true;
        }
        *segments[i] = memory;
        m_segmentKeys << key;
    }
    // Without its segments the child could show no video (or fault on them): the core fails instead.
    if (m_segmentsFailed)
        return;

    m_process = new QProcess(this);
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    // The child's output is its debug trace; nobody reads it, so it must never fill a pipe.
    m_process->setStandardOutputFile(QProcess::nullDevice());
    const QString appDir = QCoreApplication::applicationDirPath();
    qDebug() << "exepath " << appDir;
    // The handle is this process's id in hexadecimal: 4660 becomes --handle=0x1234. QProcess uses
    // no shell, so the last argument reaches the child as a plain "&".
    const QStringList args { "--type=sdk", QString("--handle=0x%1").arg(QCoreApplication::applicationPid(), 0, 16),
        m_server->serverName(), m_segmentKeys.value(0), m_segmentKeys.value(1), m_segmentKeys.value(2), "&" };
    const QString program
        = m_programPath.isEmpty() ? appDir + "/../Frameworks/brenzosdk.app/Contents/MacOS/brenzosdk" : m_programPath;
    // State left by an earlier child must not reach the new one: an old stop mark would hide its
    // crash, and half a frame in the reader would spoil its first message.
    m_stopRoomWritten = false;
    m_reader.reset();
    m_process->start(program, args, QIODevice::ReadWrite);
    // Blocks the calling thread for up to m_waitMs. The finished signal is connected only for a
    // child that did start.
    if (m_process->waitForStarted(m_waitMs)) {
        reportLog::qos("app_waitForStarted_suc", QString());
        connect(
            m_process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            [this](int exitCode, QProcess::ExitStatus) { onChildFinished(exitCode); }, Qt::DirectConnection);
    } else {
        qDebug() << "Make failed:" << m_process->errorString();
        reportLog::qos("app_waitForStarted_fail", m_process->errorString());
    }
    // sendOrBufferCmd() queues its command after this method returns, so the one that caused the
    // start is not lost here.
    m_commands.clear();
}

// The crash callback runs only if initCore was sent and stopRoom was not; any other end is just
// reported.
void OrvaleProxy::onChildFinished(int exitCode)
{
    reportLog::qos("app_sdkprocess_finished", QString::number(exitCode));
    // The child leaves by itself after "stopRoom": that is an ordered end, not a crash.
    if (m_coreInitialised && !m_stopRoomWritten && m_crashCb)
        m_crashCb();
}

bool OrvaleProxy::isOwnChild(QLocalSocket* socket) const
{
    return m_process && LocalPeerCheck::isProcessOfThisUser(socket, m_process->processId());
}

// Takes one connection, from the process started here, and aborts the rest. The loop tests
// m_server on every round because a command run below can lead to a teardown that clears it.
void OrvaleProxy::newConnection()
{
    while (QLocalSocket* socket = m_server ? m_server->nextPendingConnection() : nullptr) {
        if (m_localSocket || !isOwnChild(socket)) {
            reportLog::qos("app_OrvaleProxy_refused", QString());
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // A pending socket is created as a child of the server; the new parent keeps it from being
        // deleted along with the server.
        socket->setParent(this);
        m_localSocket = socket;
        connect(m_localSocket, &QLocalSocket::readyRead, this, &OrvaleProxy::serverReadyRead);
        // One connection per child: nobody else gets in after it.
        m_server->close();
        // The list is swapped out first because destroySdkProcess() clears m_commands, which would
        // break a loop running over it. If the connection goes away midway, send() drops the
        // remaining commands.
        std::vector<std::function<void()>> commands;
        commands.swap(m_commands);
        for (auto& cmd : commands)
            cmd();
        reportLog::qos("app_OrvaleProxy_newConnection", QString());
    }
}

// Frames one command and waits up to m_waitMs for it to be written, which blocks the calling
// thread. Without a connection the command is logged and dropped, not queued.
void OrvaleProxy::send(const QByteArray& json)
{
    if (!m_localSocket) {
        qDebug() << "m_localSocket is null " << json;
        return;
    }
    m_localSocket->write(m_reader.frame(json));
    m_localSocket->flush();
    // A child that has gone takes nothing more: no wait on its closed connection.
    if (m_localSocket->state() == QLocalSocket::ConnectedState)
        m_localSocket->waitForBytesWritten(m_waitMs);
}

// Used by the commands that may come before the child has connected. It starts the child if
// needed, then runs cmd at once or keeps it for newConnection(), so cmd must own its data.
void OrvaleProxy::sendOrBufferCmd(std::function<void()> cmd)
{
    createSdkProcess();
    if (m_localSocket)
        cmd();
    else
        m_commands.push_back(std::move(cmd));
}

void OrvaleProxy::initCore(int coreId, int type, const char* opt)
{
    createSdkProcess();
    // The failure reaches the core callback from inside this call, so the callback must be
    // registered beforehand. The mark stays set until destroySdkProcess(), and until then each
    // further initCore fails the same way.
    if (m_segmentsFailed) {
        reportLog::qos("app_initCore_fail", "no video segments");
        if (m_coreCb)
            m_coreCb(coreId, -1, R"({"type":"CORE_INIT_FAIL","data":"no room for the video segments"})");
        return;
    }
    const QString options = text(opt);
    sendOrBufferCmd([this, coreId, type, options] {
        send(command("initCore", { { "coreid", coreId }, { "type", type }, { "opt", options } }));
        // Set only once the command has gone to send(), not while it waits in the buffer.
        m_coreInitialised = true;
    });
}

void OrvaleProxy::setCloudConfig(const char* key, const char* value)
{
    const QString k = text(key);
    const QString v = text(value);
    sendOrBufferCmd([this, k, v] { send(command("setCloudConfig", { { "key", k }, { "value", v } })); });
}

void OrvaleProxy::setFaceConfig(const char* opt)
{
    const QString options = text(opt);
    sendOrBufferCmd([this, options] { send(command("setFaceConfig", { { "opt", options } })); });
}

// Closing the process kills it while its finished signal is still connected. m_coreInitialised is
// therefore cleared first, or this ordered end would be reported as a crash.
void OrvaleProxy::destroyCore(int coreId)
{
    send(command("destroyCore", { { "coreid", coreId } }));
    m_coreInitialised = false;
    destroySdkProcess();
}

void OrvaleProxy::startRoom(int coreId, const char* opt)
{
    send(command("startRoom", { { "coreid", coreId }, { "opt", text(opt) } }));
}

void OrvaleProxy::stopRoom(int coreId)
{
    // Marked before the write, so that a child leaving right afterwards is already known to end in
    // order. Without a connection nothing is written and the mark stays as it is.
    if (m_localSocket)
        m_stopRoomWritten = true;
    send(command("stopRoom", { { "coreid", coreId } }));
}

void OrvaleProxy::setLogLevel(int coreId, int level)
{
    send(command("setLogLevel", { { "coreid", coreId }, { "level", level } }));
}

void OrvaleProxy::setCameraCtrl(int coreId, const char* opt)
{
    send(command("setCameraCtrl", { { "coreid", coreId }, { "opt", text(opt) } }));
}

void OrvaleProxy::setMicphoneCtrl(int coreId, const char* opt)
{
    send(command("setMicphoneCtrl", { { "coreid", coreId }, { "opt", text(opt) } }));
}

void OrvaleProxy::setSpeakerCtrl(int coreId, const char* opt)
{
    send(command("setSpeakerCtrl", { { "coreid", coreId }, { "opt", text(opt) } }));
}

void OrvaleProxy::sendSignalMessage(int coreId, const char* data)
{
    send(command("sendSignalMessage", { { "coreid", coreId }, { "data", text(data) } }));
}

// Goes to the child's standard input as bare JSON, not through the socket and its framing, so it
// needs the process but no connection.
void OrvaleProxy::destroyAll()
{
    if (m_process)
        m_process->write(command("destroyAll"));
}

// Ends the conversation but keeps the socket object in m_localSocket; destroySdkProcess() releases
// it.
void OrvaleProxy::dropConnection()
{
    m_reader.stop();
    m_reader.reset();
    if (m_localSocket)
        m_localSocket->abort();
}

void OrvaleProxy::serverReadyRead()
{
    // Remembers which connection this call serves. After a teardown in a callback m_localSocket is
    // null or another socket, and neither the reader nor the error branch may then go on with the
    // old one.
    QPointer<QLocalSocket> socket = m_localSocket;
    if (!socket)
        return;
    const bool ok = m_reader.readFrom(socket, [this, socket](const QByteArray& frameText) {
        parseMsg(frameText);
        // A callback may have torn the child down.
        if (socket != m_localSocket)
            m_reader.stop();
    });
    if (!ok && socket == m_localSocket) {
        reportLog::qos("app_OrvaleProxy_frameTooLarge", QString());
        dropConnection();
    }
}

// Tries the cheap video path first, since it avoids a JSON parse per frame. Text that is not a
// JSON object is dropped, and so is a message with an unknown "invoke" or without a registered
// callback.
void OrvaleProxy::parseMsg(const QByteArray& frameText)
{
    int videoCore = 0;
    QLatin1String videoType;
    if (readVideoNotification(frameText, videoCore, videoType))
        return onVideoNotification(videoCore, videoType);
    const QJsonDocument doc = QJsonDocument::fromJson(frameText);
    if (!doc.isObject())
        return;
    const QJsonObject obj = doc.object();
    const QString invoke = obj.value("invoke").toString();
    const int coreId = JsonRead::integer(obj.value("coreid"));
    OrvaleCommonCallBack common = nullptr;
    if (invoke == "child_appCoreCommonCB")
        common = m_coreCb;
    else if (invoke == "child_appSignalCommonCB")
        common = m_signalCb;
    else if (invoke == "child_deviceCommonCB")
        common = m_deviceCb;
    else if (invoke == "child_appNetworkCommonCB")
        common = m_networkCb;
    else if (invoke == "child_appLogCommonCB")
        common = m_logCb;
    else if (invoke == "child_videoDataCB") {
        // The bytes need a named variable because QLatin1String only points at them.
        const QByteArray type = obj.value("type").toString().toUtf8();
        return onVideoNotification(coreId, QLatin1String(type));
    } else if (invoke == "child_audioDataCB") {
        if (m_audioCb) {
            const QByteArray type = obj.value("type").toString().toUtf8();
            const QByteArray handle = obj.value("handle").toString().toUtf8();
            // No sound data is passed on: the data pointer is null, and the callback gets the
            // texts and numbers of the message. The texts are local, so their pointers end with
            // the call.
            m_audioCb(coreId, type.constData(), handle.constData(), nullptr,
                static_cast<unsigned>(JsonRead::integer(obj.value("dataSize"))),
                static_cast<unsigned>(JsonRead::integer(obj.value("volume"))));
        }
        return;
    }
    if (common) {
        const QByteArray json = obj.value("jsondata").toString().toUtf8();
        common(coreId, JsonRead::integer(obj.value("error")), json.constData());
    }
}

// The notification says only which segment holds a new frame; header and picture are read from
// there. An unknown type, a missing callback or a failed lock drops the frame.
void OrvaleProxy::onVideoNotification(int coreId, QLatin1String type)
{
    ISharedMemory* segment = nullptr;
    if (type == QLatin1String("CAPTURE_VIDEO_REMOTE_DATA"))
        segment = m_remoteVideoMemory;
    else if (type == QLatin1String("CAPTURE_VIDEO_SETTING_DATA"))
        segment = m_settingVideoMemory;
    else if (type == QLatin1String("CAPTURE_VIDEO_PREVIEW_DATA"))
        segment = m_localVideoMemory;
    if (!segment)
        return;
    if (!m_videoCb)
        return;
    // The picture is handed on in place, the segment held meanwhile: the callback's own copy is the only one.
    const auto* record = static_cast<const unsigned char*>(segment->lock(kOrvaleFrameRecordSize));
    if (!record)
        return;
    OrvaleFrameHeader rec;
    std::memcpy(&rec, record, sizeof(rec));
    // The texts were written by the other process and may fill all 128 bytes; forcing the last one
    // to zero limits them to 127 characters.
    rec.type[OrvaleFrameRecord::kTextSize - 1] = '\0';
    rec.second[OrvaleFrameRecord::kTextSize - 1] = '\0';
    const bool i420 = rec.width == OrvaleFrameRecord::kWidth && rec.height == OrvaleFrameRecord::kHeight;
    const bool rgb = rec.width == OrvaleFrameRecord::kRgbWidth && rec.height == OrvaleFrameRecord::kRgbHeight;
    // The size field comes from the other process: never hand on more than the record holds, and drop a
    // frame that does not fill its picture.
    if ((i420 || rgb) && rec.size >= OrvaleFrameRecord::kPixelBytes) {
        // The fixed record size is passed on, not the one in the header: a size of 120000 is
        // handed over as 115200, and a frame with 115199 does not get here. The cast is needed
        // because the callback takes a non-const pointer.
        auto* pixels = const_cast<unsigned char*>(record + offsetof(OrvaleFrameRecord, pixels));
        m_videoCb(coreId, rec.type, rec.second, reinterpret_cast<char*>(pixels), OrvaleFrameRecord::kPixelBytes,
            rec.width, rec.height, rec.last);
    }
    // A callback that tore the child down took the segment with it.
    if (segment == m_remoteVideoMemory || segment == m_settingVideoMemory || segment == m_localVideoMemory)
        segment->unlock();
}

// Releases everything createSdkProcess() made, so that the next command can start afresh. Parts
// that are null are skipped, which makes a repeated call harmless. It may run inside a callback,
// hence the stopped reader and the deferred deletion of the Qt objects.
void OrvaleProxy::destroySdkProcess()
{
    reportLog::qos("app_destroySdkProcess", QString());
    m_commands.clear();
    m_reader.stop();
    m_reader.reset();
    if (m_localSocket) {
        // Disconnected before closing, so that closing cannot call back into this object.
        disconnect(m_localSocket, nullptr, this, nullptr);
        if (m_localSocket->isOpen())
            m_localSocket->close();
        m_localSocket->deleteLater();
        m_localSocket = nullptr;
    }
    if (m_server) {
        if (m_server->isListening())
            m_server->close();
        // Server and child may be the senders of the signal being handled (a connection, a finished child):
        // they go once control is back in the event loop.
        disconnect(m_server, nullptr, this, nullptr);
        m_server->deleteLater();
        m_server = nullptr;
    }
    for (ISharedMemory** segment : { &m_localVideoMemory, &m_settingVideoMemory, &m_remoteVideoMemory }) {
        if (*segment && (*segment)->isAttached())
            (*segment)->detach();
        // Segments are deleted at once, unlike the Qt objects; onVideoNotification() relies on the
        // cleared pointers to see that it must not unlock.
        delete *segment;
        *segment = nullptr;
    }
    m_segmentKeys.clear();
    m_segmentsFailed = false;
    if (m_process) {
        m_process->close();
        disconnect(m_process, nullptr, this, nullptr);
        m_process->deleteLater();
        m_process = nullptr;
    }
}
