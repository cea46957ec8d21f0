#pragma once
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>

#include <atomic>
#include <mutex>
#include <string>

#include "include/cef_process_message.h"

class CefBrowserDelegate;
class QTimer;

namespace cefhost {
class RendererChannel;
}

namespace browla {

class BrowserSurface;

// State of one browser that its handler (GUI thread) and its host (framework thread) share.
struct BrowserShared
{
    std::mutex delegateMutex;
    CefBrowserDelegate* delegate = nullptr;
    std::atomic<int> browserId { -1 };
    std::atomic<bool> closing { false };
    std::atomic<long long> pid { 0 };
    std::mutex urlMutex;
    std::string url;
    QPointer<BrowserSurface> surface; // GUI thread only

    template <typename Fn> void callDelegate(Fn&& fn)
    {
        std::lock_guard<std::mutex> lock(delegateMutex);
        if (delegate)
            fn(delegate);
    }
    std::string currentUrl()
    {
        std::lock_guard<std::mutex> lock(urlMutex);
        return url;
    }
    void setUrl(const std::string& u)
    {
        std::lock_guard<std::mutex> lock(urlMutex);
        url = u;
    }
};

// The list a new renderer gets first: elements 0 to 2 empty, 3 the student id, 4 the face-sticker switch.
CefRefPtr<CefListValue> rendererExtraInfo();

// One browser on the framework thread: its renderer process and channel, the delegate calls in order, and the
// routing of the renderer's messages. Created on the GUI thread, moved to the framework thread, used only there.
class BrowserHost : public QObject
{
    Q_OBJECT
public:
    BrowserHost(std::shared_ptr<BrowserShared> shared, QString program, int browserId, QString url, int closeTimeoutMs);
    ~BrowserHost() override;

    void start();
    void loadUrl(const QString& url);
    void reload();
    void executeJavaScript(const QString& code);
    void sendMessage(CefRefPtr<CefProcessMessage> message);
    void close();
    // Ends the renderer without reporting anything (the handler is going away).
    void shutdown();

private:
    void onCreated(int browserId);
    void onEnded(const QString& reason);
    void finishClose();
    void showState(const QString& state);

    std::shared_ptr<BrowserShared> shared_;
    QString program_;
    int pendingId_;
    QString startUrl_;
    int closeTimeoutMs_;
    cefhost::RendererChannel* channel_ = nullptr;
    QTimer* closeTimer_ = nullptr;
    bool ended_ = false;
    bool closeRequested_ = false;
    bool closed_ = false;
};

} // namespace browla
