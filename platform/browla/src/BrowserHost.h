#pragma once
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "include/cef_process_message.h"

class CefBrowserDelegate;
class QTimer;

namespace cefhost {
class PageChannel;
class WebViewChannel;
class WebViewContext;
} // namespace cefhost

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

// The list every renderer of a browser starting at startUrl gets first.
CefRefPtr<CefListValue> rendererExtraInfo(const std::string& startUrl);

// One browser on the framework thread: its renderer (the script host's process, or a WebKit web view) and channel,
// the delegate calls in order, and the routing of the renderer's messages. Created on the GUI thread, moved to the
// framework thread, used only there. A web view's channel lives on the GUI thread: calls to it are posted there and
// its signals arrive here queued, in their order.
class BrowserHost : public QObject
{
    Q_OBJECT
public:
    // started: the browser's web view, started ahead and held (see WebEngine::prestart); the host takes it over.
    BrowserHost(std::shared_ptr<BrowserShared> shared, QString program, int browserId, QString url, int closeTimeoutMs,
        std::shared_ptr<cefhost::WebViewContext> web = nullptr, bool embed = false,
        cefhost::WebViewChannel* started = nullptr);
    ~BrowserHost() override;

    void start();
    void loadUrl(const QString& url);
    void reload();
    void executeJavaScript(const QString& code);
    void sendMessage(CefRefPtr<CefProcessMessage> message);
    // Writes the web view's picture to a PNG file (WebKit only).
    void snapshot(const QString& pngFile);
    void close();
    // Ends the renderer without reporting anything (the handler is going away).
    void shutdown();

private:
    void onCreated(int browserId);
    void onEnded(const QString& reason);
    void finishClose();
    void showState(const QString& state);
    void connectChannel();
    // Runs fn with the channel on the channel's thread.
    void onChannel(std::function<void(cefhost::PageChannel*)> fn);

    std::shared_ptr<BrowserShared> shared_;
    QString program_;
    int pendingId_;
    QString startUrl_;
    int closeTimeoutMs_;
    std::shared_ptr<cefhost::WebViewContext> web_;
    bool embed_ = false;
    cefhost::WebViewChannel* started_ = nullptr;
    cefhost::PageChannel* channel_ = nullptr;
    bool onGui_ = false;
    QTimer* closeTimer_ = nullptr;
    bool ended_ = false;
    bool closeRequested_ = false;
    bool closed_ = false;
};

} // namespace browla
