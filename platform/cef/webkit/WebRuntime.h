#pragma once

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>
#include <webkit2/webkit-web-extension.h>

#include "ContextStack.h"
#include "include/cef_app.h"

namespace cefwebkit {

class WebBrowser;

// The renderer inside a web process: the application's handlers, the pages, the current-context stack and the
// process log. Its thread is the web process's main thread; tasks run on that thread's main loop.
class WebRuntime
{
public:
    // User message names between the view (browser side) and the page.
    static constexpr const char* kProcessMessage = "lumo.process";
    static constexpr const char* kBrowserCreated = "lumo.browser-created";
    static constexpr const char* kLoadError = "lumo.load-error";

    // Made by the extension's entry before the program's own entry code runs.
    static WebRuntime* begin(WebKitWebExtension* extension, CefRefPtr<CefListValue> extraInfo);
    static WebRuntime* instance();
    static bool onRendererThread();
    // Thread-safe; false when no renderer runs. Tasks posted from one thread run in posting order.
    static bool post(std::function<void()> task, int64 delayMs);
    // The same below the priority of WebKit's own messages and timers (its collector's timers take turns with it).
    static bool postIdle(std::function<void()> task);

    // The program's CefExecuteProcess: takes the application's handlers and starts following the pages.
    void start(CefRefPtr<CefApp> app, const std::string& logFile);

    CefRefPtr<CefRenderProcessHandler> handler() const { return handler_; }
    CefRefPtr<CefLoadHandler> loadHandler() const { return loadHandler_; }

    void pushContext(CefRefPtr<CefV8Context> context);
    void popContext(CefV8Context* context);
    CefRefPtr<CefV8Context> currentContext() const;
    void log(const std::string& level, const std::string& text);

private:
    explicit WebRuntime(WebKitWebExtension* extension, CefRefPtr<CefListValue> extraInfo);

    static void onPageCreated(WebKitWebExtension* extension, WebKitWebPage* page, gpointer self);
    static void onWindowObjectCleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer self);
    static gboolean onUserMessage(WebKitWebPage* page, WebKitUserMessage* message, gpointer self);
    static void onDocumentLoaded(WebKitWebPage* page, gpointer self);
    static void onPageGone(gpointer self, GObject* page);
    CefRefPtr<WebBrowser> browserOf(WebKitWebPage* page);

    WebKitWebExtension* extension_;
    CefRefPtr<CefListValue> extraInfo_;
    CefRefPtr<CefRenderProcessHandler> handler_;
    CefRefPtr<CefLoadHandler> loadHandler_;
    std::FILE* log_ = nullptr;
    ContextStack contextStack_;
    std::map<WebKitWebPage*, CefRefPtr<WebBrowser>> browsers_;
};

} // namespace cefwebkit
