#pragma once

#include <QByteArray>
#include <QLocalSocket>
#include <QObject>
#include <functional>

#include "ChannelCodec.h"

namespace cefhost {

// The renderer's end of the private channel: connects to the browser process's local socket, checks that the
// server is our parent process under our own user, and exchanges framed messages. The first message must be the
// extra-info list. Any protocol fault closes the channel.
class RendererClient : public QObject
{
    Q_OBJECT
public:
    enum ExitCode { Closed = 0, ProtocolError = 2, ConnectFailed = 3 };

    RendererClient(const QString& name, uint32_t maxFrameSize, QObject* parent = nullptr);

    std::function<void(const ChannelMessage&)> onMessage;
    std::function<void(int exitCode, const QString& reason)> onClosed;

    // Connects (blocking for at most timeoutMs); false and onClosed when that fails or the peer is not allowed.
    bool open(int timeoutMs);
    bool send(const ChannelMessage& message);
    bool isOpen() const { return open_; }

private:
    void readFrames();
    void fail(int exitCode, const QString& reason);

    QString name_;
    uint32_t maxFrameSize_;
    QLocalSocket socket_;
    QByteArray buffer_;
    bool open_ = false;
    bool gotExtraInfo_ = false;
};

} // namespace cefhost
