#pragma once

#include <QFile>
#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "ChannelCodec.h"
#include "ContextStack.h"
#include "include/cef_app.h"

class QNetworkAccessManager;

namespace cefhost {

class PageBrowser;
class RendererClient;

struct RuntimeOptions
{
    QString channelName;
    QString logFile;
    QString caFile;
    int fetchTimeoutMs = 30000;
    uint32_t maxFrameSize = ChannelCodec::kDefaultMaxFrameSize;
};

// The renderer process: its thread (the one that runs the event loop), its channel to the browser process, its
// browsers, the current-context stack and the process log.
class Runtime : public QObject
{
    Q_OBJECT
public:
    Runtime(CefRefPtr<CefApp> app, const RuntimeOptions& options);
    ~Runtime() override;

    // The running renderer, or null; only meaningful on the renderer thread.
    static Runtime* current();
    static bool onRendererThread();
    // Thread-safe; false when no renderer runs. Tasks posted from one thread run in posting order.
    static bool post(std::function<void()> task, qint64 delayMs = 0);

    int run();
    void quit(int code);

    CefRefPtr<CefRenderProcessHandler> handler() const { return handler_; }
    CefRefPtr<CefLoadHandler> loadHandler() const { return loadHandler_; }
    const RuntimeOptions& options() const { return options_; }
    QNetworkAccessManager* network();
    int64 nextFrameId() { return ++lastFrameId_; }

    void pushContext(CefRefPtr<CefV8Context> context);
    void popContext(CefV8Context* context);
    CefRefPtr<CefV8Context> currentContext() const;
    CefRefPtr<CefV8Context> enteredContext() const;

    bool sendControl(int browserId, const std::string& name, CefRefPtr<CefListValue> arguments);
    bool sendProcessMessage(int browserId, CefRefPtr<CefProcessMessage> message);
    void log(const QString& level, const QString& text);

private:
    void onMessage(const ChannelMessage& message);
    void onControl(const ChannelMessage& message);
    void onClosed(int exitCode, const QString& reason);
    void closeAllBrowsers();

    static std::mutex s_mutex;
    static Runtime* s_instance;

    CefRefPtr<CefApp> app_;
    CefRefPtr<CefRenderProcessHandler> handler_;
    CefRefPtr<CefLoadHandler> loadHandler_;
    RuntimeOptions options_;
    QFile logFile_;
    RendererClient* client_ = nullptr;
    QNetworkAccessManager* network_ = nullptr;
    int exitCode_ = 0;
    int64 lastFrameId_ = 0;
    ContextStack contextStack_;
    std::map<int, std::shared_ptr<PageBrowser>> browsers_;
};

} // namespace cefhost
