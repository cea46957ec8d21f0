/*
 * Owns the child process that checks the devices and the local server it connects back to. The
 * first command starts both; until the child's connection is accepted, commands wait in
 * m_cmdBuffer, and slot_newConnection() then runs them. Replies are cut into frames by m_reader
 * and go out as signal_checkResult. The child's end is told by one of three signals: crashed if no
 * stop was asked for, finished after a stop or a failed start, be-killed if a stopped child's end
 * was not seen in time. m_localServer doubles as the mark that a child is set up, so
 * _destroyDeviceManagerProcess() must clear it before another can start.
 */
#include "CDeviceManagerProxy.h"

#include "JsonRead.h"

#include "LocalPeerCheck.h"
#include "reportLog.h"
#include "sdkutil.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <QTimerEvent>
#include <QUuid>

// Shared with CDeviceManagerClient, so both ends frame their texts alike.
const char* const CDeviceManagerProxy::kBegin = "--gadrix_begin--";
const char* const CDeviceManagerProxy::kEnd = "--gadrix_end--";

namespace {

CDeviceManagerProxy* s_instance = nullptr;

QString command(const char* invoke)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject { { "invoke", QString::fromLatin1(invoke) } }).toJson());
}

} // namespace

CDeviceManagerProxy* CDeviceManagerProxy::shareInstance()
{
    if (!s_instance)
        s_instance = new CDeviceManagerProxy();
    return s_instance;
}

void CDeviceManagerProxy::pureInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

CDeviceManagerProxy::CDeviceManagerProxy(QObject* parent)
    : QObject(parent)
    , m_reader(kBegin, kEnd)
    , m_exitWaitTimer(new QTimer(this))
{
    m_exitWaitTimer->setSingleShot(true);
    connect(m_exitWaitTimer, &QTimer::timeout, this, &CDeviceManagerProxy::slot_timerWaitSubProcessExit);
}

CDeviceManagerProxy::~CDeviceManagerProxy()
{
    if (m_exitWaitTimer->isActive())
        m_exitWaitTimer->stop();
    stopDeviceCheck(false);
    m_cmdBuffer.clear();
    if (s_instance == this)
        s_instance = nullptr;
}

QString CDeviceManagerProxy::serverName() const
{
    return m_localServer ? m_localServer->serverName() : QString();
}

qint64 CDeviceManagerProxy::childProcessId() const
{
    return m_process ? m_process->processId() : 0;
}

void CDeviceManagerProxy::timerEvent(QTimerEvent* event)
{
    QObject::timerEvent(event);
}

void CDeviceManagerProxy::startDeviceCheck(int timeoutMs)
{
    // Stored first, because a new child gets it on its command line; a child already running keeps
    // the value it was started with.
    m_checkTimeout = timeoutMs;
    _sendOrBufferCmd([this] { _sendToSubProcess(command("startDeviceCheck")); });
}

void CDeviceManagerProxy::stopDeviceCheck(bool)
{
    _sendToSubProcess(command("stopDeviceCheck"));
    _destroyDeviceManagerProcess();
}

void CDeviceManagerProxy::_sendOrBufferCmd(std::function<void()> cmd)
{
    // Comes before the buffering, since the creation empties m_cmdBuffer at its end. The
    // connection is accepted later, in the event loop, so the command that starts a child has to
    // be buffered.
    _createDeviceManagerProcess();
    if (m_localSocket)
        cmd();
    else
        m_cmdBuffer.push_back(std::move(cmd));
}

void CDeviceManagerProxy::_sendToSubProcess(const QString& text)
{
    if (!m_localSocket) {
        sdkutil::log("m_localSocket is null %s", text.toUtf8().constData());
        return;
    }
    m_localSocket->write(m_reader.frame(text.toUtf8()));
    // The flush and the bounded wait matter for the stop command: _destroyDeviceManagerProcess()
    // aborts the connection right after it, and unsent bytes would be lost.
    m_localSocket->flush();
    // A child that has gone takes nothing more: no wait on its closed connection.
    if (m_localSocket->state() == QLocalSocket::ConnectedState)
        m_localSocket->waitForBytesWritten(m_waitMs);
}

void CDeviceManagerProxy::_createDeviceManagerProcess()
{
    if (m_localServer) {
        reportLog::qos("app_createDMLocalServer", "ignore! because is runing!");
        return;
    }
    m_isProcessExpected = true;
    m_reader.reset();
    m_localServer = new QLocalServer(this);
    // Only this user may connect; slot_newConnection() narrows it to the child started below.
    m_localServer->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_localServer, &QLocalServer::newConnection, this, &CDeviceManagerProxy::slot_newConnection);
    // Listening starts before the child, which connects as soon as it is up.
    if (m_localServer->listen(QUuid::createUuid().toString()))
        reportLog::qos("app_createDMLocalServer", "suc");
    else
        reportLog::qos("app_createDMLocalServer", m_localServer->errorString());

    m_process = new QProcess(this);
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    // Nobody reads the child's output: it must never fill a pipe.
    m_process->setStandardOutputFile(QProcess::nullDevice());
    const QString appDir = QCoreApplication::applicationDirPath();
    sdkutil::log("exepath %s", appDir.toUtf8().constData());
    const QString program
        = m_programPath.isEmpty() ? appDir + "/../Frameworks/brenzosdk.app/Contents/MacOS/brenzosdk" : m_programPath;
    // The handle is this process's id in hex, 4660 becoming "0x1234"; the child compares it with
    // the owner of the server and drops the connection on a mismatch.
    const QStringList args { "--type=dm", QString("--handle=0x%1").arg(QCoreApplication::applicationPid(), 0, 16),
        m_localServer->serverName(), QString::number(m_checkTimeout), "&" };
    m_process->start(program, args, QIODevice::ReadWrite);
    connect(
        m_process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
        [this](int exitCode, QProcess::ExitStatus status) { _onProcessFinished(exitCode, static_cast<int>(status)); },
        Qt::QueuedConnection);
    if (m_process->waitForStarted(m_waitMs)) {
        setProperty("pid", m_process->processId());
        reportLog::qos("app_waitForDMSubStarted_suc", QString());
    } else {
        sdkutil::log("Make failed:%s", m_process->errorString().toUtf8().constData());
        reportLog::qos("app_waitForDMSubStarted_fail", m_process->errorString());
        // QProcess sends no finished() for a program that could not be started, so the end is told
        // here.
        emit signal_subProcessFinished();
    }
    m_cmdBuffer.clear();
}

void CDeviceManagerProxy::_onProcessFinished(int, int exitStatus)
{
    reportLog::qos("app_DMprocess_finished", QString::number(exitStatus));
    if (m_exitWaitTimer->isActive())
        m_exitWaitTimer->stop();
    // The exit code plays no part: an end that stopDeviceCheck() did not ask for is a crash, even
    // with code 0.
    if (m_isProcessExpected)
        emit signal_subProcessCrashed();
    else
        emit signal_subProcessFinished();
}

void CDeviceManagerProxy::slot_newConnection()
{
    // The server is tested in each round, because a receiver of the results read below may have
    // stopped the check and with it the server.
    while (QLocalSocket* socket = m_localServer ? m_localServer->nextPendingConnection() : nullptr) {
        // Refused are a second connection, one that comes when there is no child, and one from
        // another process than the child.
        if (m_localSocket || !m_process || !LocalPeerCheck::isProcessOfThisUser(socket, m_process->processId())) {
            reportLog::qos("app_DMprocess_refused", QString());
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // A pending socket belongs to the server; the new parent lets it outlive the server's
        // deletion.
        socket->setParent(this);
        m_localSocket = socket;
        connect(m_localSocket, &QLocalSocket::readyRead, this, &CDeviceManagerProxy::slot_fromClientReadyRead);
        // One connection per child: nobody else gets in after it.
        m_localServer->close();
        std::vector<std::function<void()>> commands;
        // Swapped out, so a command that fills or clears m_cmdBuffer does not disturb the loop.
        commands.swap(m_cmdBuffer);
        for (auto& cmd : commands)
            cmd();
        reportLog::qos("app_DMprocess_newConnection", QString());
        // Results that came with the connection.
        if (m_localSocket && m_localSocket->bytesAvailable() > 0)
            slot_fromClientReadyRead();
    }
}

void CDeviceManagerProxy::slot_fromClientReadyRead()
{
    QPointer<QLocalSocket> socket = m_localSocket;
    if (!socket)
        return;
    const bool ok = m_reader.readFrom(socket, [this, socket](const QByteArray& text) {
        _parseReceiveMsg(text);
        // A receiver may have torn the child down.
        if (socket != m_localSocket)
            m_reader.stop();
    });
    // Compared with m_localSocket, so a socket already replaced or torn down is left alone.
    // Aborting makes the child see the disconnect and exit; m_isProcessExpected is still true
    // then, so this ends in signal_subProcessCrashed.
    if (!ok && socket && socket == m_localSocket) {
        reportLog::qos("app_DMprocess_frameTooLarge", QString());
        m_reader.reset();
        m_localSocket->abort();
    }
}

void CDeviceManagerProxy::_parseReceiveMsg(const QByteArray& text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    if (!doc.isObject())
        return;
    const QJsonObject obj = doc.object();
    const QString invoke = obj.value("invoke").toString();
    sdkutil::log("CDeviceManagerProxy child %s", invoke.toUtf8().constData());
    if (invoke != "DeviceCheckResult")
        return;
    emit signal_checkResult(JsonRead::integer(obj.value("type")), obj.value("name").toString(),
        JsonRead::integer(obj.value("code")), obj.value("message").toString(),
        JsonRead::signed64(obj.value("duration")));
}

void CDeviceManagerProxy::_destroyDeviceManagerProcess()
{
    reportLog::qos("app_destroyDMProcess", QString());
    // Cleared first, so the end that follows is told as finished, not as a crash.
    m_isProcessExpected = false;
    m_cmdBuffer.clear();
    m_reader.stop();
    m_reader.reset();
    if (m_localSocket) {
        disconnect(m_localSocket, nullptr, this, nullptr);
        if (m_localSocket->state() != QLocalSocket::UnconnectedState)
            m_localSocket->abort();
        if (m_localSocket->isOpen())
            m_localSocket->close();
        m_localSocket->deleteLater();
        m_localSocket = nullptr;
    }
    if (m_localServer) {
        if (m_localServer->isListening())
            m_localServer->close();
        // Server and child may be the senders of the signal being handled (a connection, a finished child):
        // they go once control is back in the event loop.
        disconnect(m_localServer, nullptr, this, nullptr);
        m_localServer->deleteLater();
        m_localServer = nullptr;
    }
    if (m_process) {
        // Started while the process id is still known, as close() ends the process. The timer
        // belongs to this object and outlives m_process: unless _onProcessFinished() stops it, it
        // leads to signal_subProcessBeKilled, so a waiting receiver still hears of the end.
        if (m_process->processId() > 0)
            m_exitWaitTimer->start(m_exitWaitMs);
        m_process->close();
        disconnect(m_process, nullptr, this, nullptr);
        m_process->deleteLater();
        m_process = nullptr;
    }
    m_cmdBuffer.clear();
}

void CDeviceManagerProxy::slot_timerWaitSubProcessExit()
{
    reportLog::appLog("check dm child process exist, not exit!");
    emit signal_subProcessBeKilled();
}
