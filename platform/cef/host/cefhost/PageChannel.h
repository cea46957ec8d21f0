#pragma once

#include <QObject>
#include <QProcess>
#include <QString>

#include "include/cef_process_message.h"

namespace cefhost {

// Browser side of the pages of one renderer: the operations on its browsers and what comes back, the same on
// both engines (the script host's renderer process and WebKit's web views). Used on the thread that made it.
class PageChannel : public QObject
{
    Q_OBJECT
public:
    explicit PageChannel(QObject* parent = nullptr)
        : QObject(parent)
    { }

    virtual bool start() = 0;
    // Ends the channel and its pages; waits at most waitMs for the renderer, then kills it.
    virtual void stop(int waitMs = 3000) = 0;
    virtual bool isConnected() const = 0;
    // The process serving the pages, 0 when none runs.
    virtual qint64 processId() const = 0;

    virtual bool createBrowser(int browserId, const QString& url) = 0;
    virtual bool loadUrl(int browserId, const QString& url) = 0;
    virtual bool reload(int browserId) = 0;
    virtual bool closeBrowser(int browserId) = 0;
    virtual bool executeJavaScript(int browserId, const QString& code, const QString& url = QString(), int line = 1)
        = 0;
    virtual bool sendProcessMessage(int browserId, CefRefPtr<CefProcessMessage> message) = 0;

Q_SIGNALS:
    void connected();
    void disconnected(const QString& reason);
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
};

} // namespace cefhost

Q_DECLARE_METATYPE(CefRefPtr<CefProcessMessage>)
