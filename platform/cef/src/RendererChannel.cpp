/*
 * Starts the renderer as a child process and talks to it over a local socket. start() listens
 * first, so that the server name can go on the command line, and records the child's pid;
 * onNewConnection then admits that process once and sends the extra-info list, followed by the
 * frames queued in pending_. Outgoing calls pass through sendFrame, while incoming bytes collect
 * in buffer_ until onReadyRead can decode whole frames and turn them into signals. A connection
 * ends in closePeer, and hadPeer_ stays set after it, so a channel serves one connection.
 */
#include "cefhost/RendererChannel.h"

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QUuid>

#include "ChannelCodec.h"
#include "PeerCredentials.h"

namespace cefhost {

RendererChannel::RendererChannel(QObject* parent)
    : PageChannel(parent)
    , extraInfo_(CefListValue::Create())
    , maxFrameSize_(ChannelCodec::kDefaultMaxFrameSize)
{
    // Queued connections can carry this argument type only once it is registered.
    qRegisterMetaType<CefRefPtr<CefProcessMessage>>();
}

RendererChannel::~RendererChannel()
{
    stop(1000);
}

void RendererChannel::setProgram(const QString& program, const QStringList& extraArguments)
{
    program_ = program;
    extraArguments_ = extraArguments;
}

void RendererChannel::setExtraInfo(CefRefPtr<CefListValue> extraInfo)
{
    // The list is sent once, on connection, so one set later has no effect.
    extraInfo_ = extraInfo ? extraInfo : CefListValue::Create();
}

void RendererChannel::setMaxFrameSize(quint32 bytes)
{
    // start() hands this value to the renderer on its command line; changing it afterwards would
    // leave the two ends with different caps.
    maxFrameSize_ = bytes;
}

bool RendererChannel::listen()
{
    if (server_)
        return true;
    server_ = new QLocalServer(this);
    // The access option counts only when set before listen().
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    server_->setMaxPendingConnections(2);
    serverName_ = QStringLiteral("lumo-renderer-%1-%2")
                      .arg(QCoreApplication::applicationPid())
                      .arg(QUuid::createUuid().toString(QUuid::Id128));
    connect(server_, &QLocalServer::newConnection, this, &RendererChannel::onNewConnection);
    if (!server_->listen(serverName_)) {
        // Dropping the failed server lets a later call try again; otherwise the test at the top
        // would report success.
        delete server_;
        server_ = nullptr;
        return false;
    }
    return true;
}

bool RendererChannel::start()
{
    // process_ stays set after the process exits or fails to start, so a second call returns
    // false.
    if (process_ || program_.isEmpty() || !listen())
        return false;
    process_ = new QProcess(this);
    process_->setProcessChannelMode(QProcess::ForwardedChannels);
    connect(process_, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
        &RendererChannel::processFinished);
    QStringList args { QStringLiteral("--type=renderer"), QStringLiteral("--lumo-channel=") + serverName_,
        QStringLiteral("--lumo-max-frame=%1").arg(maxFrameSize_) };
    args << extraArguments_;
    process_->start(program_, args);
    if (!process_->waitForStarted(5000))
        return false;
    // onNewConnection compares the peer with this pid, and 0 matches nobody. Connections are
    // handled from the event loop, hence after this assignment. A pid that is already set is kept.
    if (allowedPid_ == 0)
        allowedPid_ = process_->processId();
    return true;
}

void RendererChannel::stop(int waitMs)
{
    // Closing the socket first makes the renderer leave its event loop, so the wait below can end
    // by itself; kill() is for a process that takes longer than waitMs.
    closePeer(QStringLiteral("closed by the browser"));
    if (server_) {
        // This may run inside a signal of the server or of its socket (the renderer's last frame or its
        // disconnection ends the browser): the server goes once control is back in the event loop.
        server_->disconnect(this);
        server_->close();
        server_->deleteLater();
        server_ = nullptr;
    }
    if (process_ && process_->state() != QProcess::NotRunning) {
        if (!process_->waitForFinished(waitMs)) {
            process_->kill();
            process_->waitForFinished(1000);
        }
    }
}

qint64 RendererChannel::processId() const
{
    return process_ ? process_->processId() : 0;
}

void RendererChannel::onNewConnection()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        const PeerCredentials peer = PeerCredentials::of(static_cast<int>(socket->socketDescriptor()));
        // One renderer per channel, and only the process started for it.
        if (hadPeer_ || !peer.matches(allowedPid_)) {
            socket->abort();
            socket->deleteLater();
            emit peerRefused(peer.pid);
            continue;
        }
        // Stays set after a disconnection, so a further connection is refused even from the right
        // process.
        hadPeer_ = true;
        peer_ = socket;
        connect(peer_, &QLocalSocket::readyRead, this, &RendererChannel::onReadyRead);
        connect(
            peer_, &QLocalSocket::disconnected, this, [this] { closePeer(QStringLiteral("renderer disconnected")); });
        ChannelMessage info;
        info.kind = ChannelMessage::ExtraInfo;
        info.arguments = extraInfo_;
        // The renderer treats any other first message as a protocol error, so the queued frames
        // must follow this one.
        peer_->write(ChannelCodec::encode(info));
        for (const QByteArray& frame : qAsConst(pending_))
            peer_->write(frame);
        pending_.clear();
        emit connected();
        // A slot of connected() may have closed the peer. Bytes that came in before readyRead was
        // connected would otherwise wait for the next arrival.
        if (peer_ && peer_->bytesAvailable())
            onReadyRead();
    }
}

void RendererChannel::onReadyRead()
{
    if (!peer_)
        return;
    buffer_.append(peer_->readAll());
    // One read may hold several frames or part of one; an incomplete frame stays in buffer_ for
    // the next call. peer_ is tested on each round because a slot of the signals below may close
    // the channel.
    while (peer_) {
        ChannelMessage m;
        const ChannelCodec::Result result = ChannelCodec::decode(buffer_, maxFrameSize_, m);
        if (result == ChannelCodec::NeedMore)
            return;
        if (result == ChannelCodec::TooLarge) {
            closePeer(QStringLiteral("frame over the size cap"));
            return;
        }
        // The extra-info list travels only towards the renderer, so one coming back counts as
        // invalid.
        if (result == ChannelCodec::Invalid || m.kind == ChannelMessage::ExtraInfo) {
            closePeer(QStringLiteral("invalid frame"));
            return;
        }
        if (m.kind == ChannelMessage::Process) {
            CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(m.name);
            CefRefPtr<CefListValue> args = message->GetArgumentList();
            for (size_t i = 0; i < m.arguments->GetSize(); ++i)
                args->SetValue(i, m.arguments->GetValue(i));
            emit processMessageReceived(m.browserId, message);
        } else {
            dispatchControl(m.browserId, m.name, m.arguments);
        }
    }
}

void RendererChannel::dispatchControl(int id, const std::string& name, CefRefPtr<CefListValue> a)
{
    auto text = [&a](size_t i) { return QString::fromStdString(a->GetString(i).ToString()); };
    // Frame ids are 64-bit and travel as decimal text, because the list's integers are 32-bit. The
    // parse runs for every name, even where argument 0 is something else; those branches ignore
    // the result.
    const qint64 frameId = text(0).toLongLong();
    if (name == "BrowserCreated")
        emit browserCreated(id);
    else if (name == "BrowserDestroyed")
        emit browserDestroyed(id);
    else if (name == "LoadingStateChange")
        emit loadingStateChange(id, a->GetBool(0));
    else if (name == "LoadStart")
        emit loadStart(id, frameId, a->GetBool(1), text(2));
    else if (name == "LoadEnd")
        emit loadEnd(id, frameId, a->GetBool(1), text(2), a->GetInt(3));
    else if (name == "LoadError")
        emit loadError(id, frameId, a->GetBool(1), a->GetInt(2), text(3), text(4));
    else if (name == "TitleChange")
        emit titleChange(id, text(0));
}

void RendererChannel::closePeer(const QString& reason)
{
    if (!peer_)
        return;
    QLocalSocket* peer = peer_;
    // Cleared before the signal goes out, so a slot that calls stop() finds no peer and
    // disconnected is emitted once per connection.
    peer_ = nullptr;
    buffer_.clear();
    peer->disconnect(this);
    peer->abort();
    // Not a child of the server any more: the server may go before the event loop deletes the socket, which may
    // still be inside its own signal here.
    peer->setParent(nullptr);
    peer->deleteLater();
    emit disconnected(reason);
}

bool RendererChannel::sendFrame(const QByteArray& frame)
{
    // The cap does not count the frame's first 4 bytes: with a cap of 100, a frame of 104 bytes
    // passes and one of 105 is refused.
    if (static_cast<quint32>(frame.size() - 4) > maxFrameSize_)
        return false;
    if (peer_)
        return peer_->write(frame) == frame.size();
    // Once a peer has come and gone, nobody will read the frame. Before the first peer it is
    // queued, and true then means queued, not sent.
    if (hadPeer_)
        return false;
    pending_.push_back(frame);
    return true;
}

bool RendererChannel::sendControl(int browserId, const char* name, CefRefPtr<CefListValue> arguments)
{
    ChannelMessage m;
    m.kind = ChannelMessage::Control;
    m.browserId = browserId;
    m.name = name;
    m.arguments = arguments ? arguments : CefListValue::Create();
    return sendFrame(ChannelCodec::encode(m));
}

bool RendererChannel::createBrowser(int browserId, const QString& url)
{
    CefRefPtr<CefListValue> args = CefListValue::Create();
    args->SetString(0, url.toStdString());
    return sendControl(browserId, "CreateBrowser", args);
}

bool RendererChannel::loadUrl(int browserId, const QString& url)
{
    CefRefPtr<CefListValue> args = CefListValue::Create();
    args->SetString(0, url.toStdString());
    return sendControl(browserId, "LoadURL", args);
}

bool RendererChannel::reload(int browserId)
{
    return sendControl(browserId, "Reload", nullptr);
}

bool RendererChannel::closeBrowser(int browserId)
{
    return sendControl(browserId, "CloseBrowser", nullptr);
}

bool RendererChannel::executeJavaScript(int browserId, const QString& code, const QString& url, int line)
{
    CefRefPtr<CefListValue> args = CefListValue::Create();
    // Runtime::onControl reads these back by index, so the order of code, URL and line must stay
    // the same on both sides.
    args->SetString(0, code.toStdString());
    args->SetString(1, url.toStdString());
    args->SetInt(2, line);
    return sendControl(browserId, "ExecuteJavaScript", args);
}

bool RendererChannel::sendProcessMessage(int browserId, CefRefPtr<CefProcessMessage> message)
{
    if (!message)
        return false;
    ChannelMessage m;
    m.kind = ChannelMessage::Process;
    m.browserId = browserId;
    m.name = message->GetName().ToString();
    m.arguments = message->GetArgumentList();
    return sendFrame(ChannelCodec::encode(m));
}

} // namespace cefhost
