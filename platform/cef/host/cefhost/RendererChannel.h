#pragma once

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVector>

#include "include/cef_process_message.h"

class QLocalServer;
class QLocalSocket;

namespace cefhost {

// Browser side of the private channel to one renderer process: a local socket only this user can open, accepting
// exactly one peer, which must be the renderer process started here. Frames are length-prefixed and capped; a
// frame over the cap or one that does not decode closes the channel. The first message sent is the extra-info list
// for the renderer's OnRenderThreadCreated; messages sent before the renderer connects are queued.
class RendererChannel : public QObject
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
    bool start();
    // Closes the channel; the renderer ends by itself. Waits at most waitMs for it, then kills it.
    void stop(int waitMs = 3000);
    bool isConnected() const { return peer_ != nullptr; }
    qint64 processId() const;
    QProcess* process() { return process_; }

    bool createBrowser(int browserId, const QString& url);
    bool loadUrl(int browserId, const QString& url);
    bool reload(int browserId);
    bool closeBrowser(int browserId);
    bool executeJavaScript(int browserId, const QString& code, const QString& url = QString(), int line = 1);
    bool sendProcessMessage(int browserId, CefRefPtr<CefProcessMessage> message);

signals:
    void connected();
    void disconnected(const QString& reason);
    void peerRefused(qint64 pid);
    void processMessageReceived(int browserId, CefRefPtr<CefProcessMessage> message);
    void browserCreated(int browserId);
    void browserDestroyed(int browserId);
    void loadingStateChange(int browserId, bool isLoading);
    void loadStart(int browserId, qint64 frameId, bool isMain, const QString& url);
    void loadEnd(int browserId, qint64 frameId, bool isMain, const QString& url, int httpStatus);
    void loadError(
        int browserId, qint64 frameId, bool isMain, int errorCode, const QString& errorText, const QString& failedUrl);
    void titleChange(int browserId, const QString& title);
    void processFinished(int exitCode, QProcess::ExitStatus status);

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

Q_DECLARE_METATYPE(CefRefPtr<CefProcessMessage>)
