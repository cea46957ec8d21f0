#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVector>

#include "cefhost/PageChannel.h"

class QLocalServer;
class QLocalSocket;

namespace cefhost {

// Browser side of the private channel to one renderer process: a local socket only this user can open, accepting
// exactly one peer, which must be the renderer process started here. Frames are length-prefixed and capped; a
// frame over the cap or one that does not decode closes the channel. The first message sent is the extra-info list
// for the renderer's OnRenderThreadCreated; messages sent before the renderer connects are queued.
class RendererChannel : public PageChannel
{
    Q_OBJECT
public:
    explicit RendererChannel(QObject* parent = nullptr);
    ~RendererChannel() override;

    void setProgram(const QString& program, const QStringList& extraArguments = {});
    void setExtraInfo(CefRefPtr<CefListValue> extraInfo);
    void setMaxFrameSize(quint32 bytes);
    quint32 maxFrameSize() const { return maxFrameSize_; }
    // The process allowed to connect; by default the one start() launched (a test seam).
    void setAllowedPeerPid(qint64 pid) { allowedPid_ = pid; }

    // Opens the local socket without starting a process.
    bool listen();
    QString serverName() const { return serverName_; }
    // listen(), then starts the program with "--type=renderer --lumo-channel=<name>" and the extra arguments.
    bool start() override;
    // Closes the channel; the renderer ends by itself. Waits at most waitMs for it, then kills it.
    void stop(int waitMs = 3000) override;
    bool isConnected() const override { return peer_ != nullptr; }
    qint64 processId() const override;
    QProcess* process() { return process_; }

    bool createBrowser(int browserId, const QString& url) override;
    bool loadUrl(int browserId, const QString& url) override;
    bool reload(int browserId) override;
    bool closeBrowser(int browserId) override;
    bool executeJavaScript(int browserId, const QString& code, const QString& url = QString(), int line = 1) override;
    bool sendProcessMessage(int browserId, CefRefPtr<CefProcessMessage> message) override;

signals:
    void peerRefused(qint64 pid);

private:
    void onNewConnection();
    void onReadyRead();
    void closePeer(const QString& reason);
    bool sendFrame(const QByteArray& frame);
    bool sendControl(int browserId, const char* name, CefRefPtr<CefListValue> arguments);
    void dispatchControl(int browserId, const std::string& name, CefRefPtr<CefListValue> arguments);

    QString program_;
    QStringList extraArguments_;
    CefRefPtr<CefListValue> extraInfo_;
    quint32 maxFrameSize_;
    qint64 allowedPid_ = 0;
    QLocalServer* server_ = nullptr;
    QString serverName_;
    QLocalSocket* peer_ = nullptr;
    bool hadPeer_ = false;
    QByteArray buffer_;
    QVector<QByteArray> pending_;
    QProcess* process_ = nullptr;
};

} // namespace cefhost
