/*
 * Connects to the browser process, checks who answered, and then passes each decoded message to
 * onMessage. Both callbacks should be set before open(), which can already deliver messages or
 * report a failure. Every fault ends in fail(), which clears open_, and that flag gates sending,
 * decoding and the report of a disconnection.
 */
#include "RendererClient.h"

#include <unistd.h>

#include "PeerCredentials.h"

namespace cefhost {

RendererClient::RendererClient(const QString& name, uint32_t maxFrameSize, QObject* parent)
    : QObject(parent)
    , name_(name)
    , maxFrameSize_(maxFrameSize)
{
    connect(&socket_, &QLocalSocket::readyRead, this, &RendererClient::readFrames);
    connect(&socket_, &QLocalSocket::disconnected, this, [this] {
        // open_ is already false when fail() itself aborted the socket, so only a close from the
        // other end is reported here.
        if (open_)
            fail(Closed, QStringLiteral("browser process closed the channel"));
    });
}

bool RendererClient::open(int timeoutMs)
{
    socket_.connectToServer(name_);
    if (!socket_.waitForConnected(timeoutMs)) {
        fail(
            ConnectFailed, QStringLiteral("cannot connect to ") + name_ + QStringLiteral(": ") + socket_.errorString());
        return false;
    }
    const PeerCredentials peer = PeerCredentials::of(static_cast<int>(socket_.socketDescriptor()));
    if (!peer.matches(static_cast<long long>(getppid()))) {
        socket_.abort();
        fail(ConnectFailed, QStringLiteral("channel server is not the parent process (pid %1)").arg(peer.pid));
        return false;
    }
    // Must come before the read below, since readFrames decodes only while open_ is set.
    open_ = true;
    if (socket_.bytesAvailable() > 0)
        readFrames();
    // A message handled just now may have closed the channel again.
    return open_;
}

bool RendererClient::send(const ChannelMessage& message)
{
    if (!open_)
        return false;
    const QByteArray frame = ChannelCodec::encode(message);
    if (static_cast<uint32_t>(frame.size() - 4) > maxFrameSize_)
        return false;
    return socket_.write(frame) == frame.size();
}

void RendererClient::readFrames()
{
    buffer_.append(socket_.readAll());
    while (open_) {
        ChannelMessage message;
        const ChannelCodec::Result result = ChannelCodec::decode(buffer_, maxFrameSize_, message);
        if (result == ChannelCodec::NeedMore)
            return;
        if (result == ChannelCodec::TooLarge) {
            fail(ProtocolError, QStringLiteral("frame over the size cap"));
            return;
        }
        if (result == ChannelCodec::Invalid) {
            fail(ProtocolError, QStringLiteral("invalid frame"));
            return;
        }
        // gotExtraInfo_ enforces exactly one extra-info list, ahead of everything else.
        if (!gotExtraInfo_ && message.kind != ChannelMessage::ExtraInfo) {
            fail(ProtocolError, QStringLiteral("first message is not the extra-info list"));
            return;
        }
        if (gotExtraInfo_ && message.kind == ChannelMessage::ExtraInfo) {
            fail(ProtocolError, QStringLiteral("second extra-info list"));
            return;
        }
        gotExtraInfo_ = true;
        if (onMessage)
            onMessage(message);
    }
}

void RendererClient::fail(int exitCode, const QString& reason)
{
    // A failed connection is reported although open_ was never set; any other failure is reported
    // only if the channel was open. Clearing open_ before abort() keeps the disconnected handler
    // from calling back in here.
    const bool wasOpen = open_ || exitCode == ConnectFailed;
    open_ = false;
    buffer_.clear();
    socket_.abort();
    if (wasOpen && onClosed)
        onClosed(exitCode, reason);
}

} // namespace cefhost
