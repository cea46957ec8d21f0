/*
 * Runs the renderer side of a web process on one thread. begin() records that thread and makes the
 * single instance; start() takes the application's handlers and connects to WebKit's signals. From
 * then on each page event is matched to its WebBrowser through browsers_ and passed to it or to
 * the handlers. Other threads come in through post() and postIdle(), which queue closures on
 * GLib's main loop; the map, the context stack and the handlers have no lock of their own.
 */
#include "WebRuntime.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>
#include <unistd.h>

#include "GVariantCodec.h"
#include "WebBrowser.h"

namespace cefwebkit {

namespace {

WebRuntime* g_runtime = nullptr;
std::atomic<bool> g_running { false };
std::thread::id g_rendererThread;

// Carries a closure through GLib's gpointer argument. The source's destroy callback frees it, not
// runPosted, so it is also freed if the source is removed before it runs.
struct PostedTask
{
    std::function<void()> task;
};

gboolean runPosted(gpointer data)
{
    static_cast<PostedTask*>(data)->task();
    return G_SOURCE_REMOVE;
}

} // namespace

// A null list becomes an empty one, so OnRenderThreadCreated gets a list either way.
WebRuntime::WebRuntime(WebKitWebExtension* extension, CefRefPtr<CefListValue> extraInfo)
    : extension_(extension)
    , extraInfo_(extraInfo ? extraInfo : CefListValue::Create())
{ }

WebRuntime* WebRuntime::begin(WebKitWebExtension* extension, CefRefPtr<CefListValue> extraInfo)
{
    if (!g_runtime) {
        g_rendererThread = std::this_thread::get_id();
        g_runtime = new WebRuntime(extension, extraInfo);
        // Set last: a thread that reads true here also sees the thread id and instance written
        // before it.
        g_running = true;
    }
    return g_runtime;
}

WebRuntime* WebRuntime::instance()
{
    return g_runtime;
}

bool WebRuntime::onRendererThread()
{
    return g_running.load() && std::this_thread::get_id() == g_rendererThread;
}

bool WebRuntime::post(std::function<void()> task, int64 delayMs)
{
    if (!g_running.load() || !task)
        return false;
    auto* posted = new PostedTask { std::move(task) };
    auto destroy = [](gpointer data) { delete static_cast<PostedTask*>(data); };
    // Undelayed tasks are idle sources raised to default priority, and those of equal priority run
    // in the order queued. A delayed task runs once due, so a later undelayed one can overtake it.
    // The delay is capped before the cast: 5000000000 ms becomes 4294967295 instead of wrapping to
    // 705032704.
    if (delayMs <= 0)
        g_idle_add_full(G_PRIORITY_DEFAULT, &runPosted, posted, destroy);
    else
        g_timeout_add_full(
            G_PRIORITY_DEFAULT, static_cast<guint>(std::min<int64>(delayMs, G_MAXUINT)), &runPosted, posted, destroy);
    return true;
}

bool WebRuntime::postIdle(std::function<void()> task)
{
    if (!g_running.load() || !task)
        return false;
    auto* posted = new PostedTask { std::move(task) };
    g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE, &runPosted, posted, [](gpointer data) { delete static_cast<PostedTask*>(data); });
    return true;
}

void WebRuntime::start(CefRefPtr<CefApp> app, const std::string& logFile)
{
    if (handler_ || !app)
        return;
    handler_ = app->GetRenderProcessHandler();
    if (handler_)
        loadHandler_ = handler_->GetLoadHandler();
    // Appends, and closes the file on exec. If opening fails, log_ stays null and log() writes to
    // stderr.
    if (!logFile.empty())
        log_ = std::fopen(logFile.c_str(), "ae");
    // Connected after the handlers are stored, since the callbacks read them. Pages are followed
    // even when the application has no render process handler.
    g_signal_connect(extension_, "page-created", G_CALLBACK(&WebRuntime::onPageCreated), this);
    g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
        G_CALLBACK(&WebRuntime::onWindowObjectCleared), this);
    if (handler_) {
        handler_->OnRenderThreadCreated(extraInfo_);
        handler_->OnWebKitInitialized();
    }
}

void WebRuntime::pushContext(CefRefPtr<CefV8Context> context)
{
    contextStack_.push(context);
}

void WebRuntime::popContext(CefV8Context* context)
{
    contextStack_.pop(context);
}

CefRefPtr<CefV8Context> WebRuntime::currentContext() const
{
    return contextStack_.current();
}

void WebRuntime::log(const std::string& level, const std::string& text)
{
    char stamp[32];
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm {};
    localtime_r(&t, &tm);
    // strftime has no milliseconds, so they are taken from the same time point and padded to three
    // digits: 42 ms past 14:05:09 prints as 140509.042.
    const long ms = static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    std::strftime(stamp, sizeof stamp, "%m%d/%H%M%S", &tm);
    std::FILE* out = log_ ? log_ : stderr;
    std::fprintf(out, "[%d:%s.%03ld:%s] %s\n", static_cast<int>(getpid()), stamp, ms, level.c_str(), text.c_str());
    // Flushed per line, so a crash doesn't lose what stdio still buffers.
    std::fflush(out);
}

CefRefPtr<WebBrowser> WebRuntime::browserOf(WebKitWebPage* page)
{
    auto it = browsers_.find(page);
    return it == browsers_.end() ? nullptr : it->second;
}

void WebRuntime::onPageCreated(WebKitWebExtension*, WebKitWebPage* page, gpointer data)
{
    auto* self = static_cast<WebRuntime*>(data);
    CefRefPtr<WebBrowser> browser = new WebBrowser(page);
    self->browsers_[page] = browser;
    // The map holds a bare pointer and doesn't keep the page alive. Its entry has to go with the
    // page, or a new page at the same address could be taken for the old one.
    g_object_weak_ref(G_OBJECT(page), &WebRuntime::onPageGone, self);
    g_signal_connect(page, "user-message-received", G_CALLBACK(&WebRuntime::onUserMessage), self);
    g_signal_connect(page, "document-loaded", G_CALLBACK(&WebRuntime::onDocumentLoaded), self);
    if (self->handler_)
        self->handler_->OnBrowserCreated(browser.get());
    // The view learns which process serves it (for its crash handling and process checks).
    webkit_web_page_send_message_to_view(page,
        webkit_user_message_new(kBrowserCreated, g_variant_new("(x)", static_cast<gint64>(getpid()))), nullptr, nullptr,
        nullptr);
}

void WebRuntime::onPageGone(gpointer data, GObject* page)
{
    auto* self = static_cast<WebRuntime*>(data);
    // The page is being finalized, so its pointer serves only as a key.
    auto it = self->browsers_.find(reinterpret_cast<WebKitWebPage*>(page));
    if (it == self->browsers_.end())
        return;
    // This reference keeps the browser alive through destroy(), after the map has let go of it.
    // With the entry erased first, lookups made meanwhile no longer find the browser.
    CefRefPtr<WebBrowser> browser = it->second;
    self->browsers_.erase(it);
    browser->destroy();
}

void WebRuntime::onWindowObjectCleared(WebKitScriptWorld*, WebKitWebPage* page, WebKitFrame* frame, gpointer data)
{
    auto* self = static_cast<WebRuntime*>(data);
    if (CefRefPtr<WebBrowser> browser = self->browserOf(page))
        browser->windowObjectCleared(frame);
}

void WebRuntime::onDocumentLoaded(WebKitWebPage* page, gpointer data)
{
    auto* self = static_cast<WebRuntime*>(data);
    if (CefRefPtr<WebBrowser> browser = self->browserOf(page))
        browser->documentLoaded();
}

gboolean WebRuntime::onUserMessage(WebKitWebPage* page, WebKitUserMessage* message, gpointer data)
{
    auto* self = static_cast<WebRuntime*>(data);
    CefRefPtr<WebBrowser> browser = self->browserOf(page);
    if (!browser)
        return FALSE;
    const std::string name = webkit_user_message_get_name(message);
    GVariant* params = webkit_user_message_get_parameters(message);
    if (name == kProcessMessage) {
        // A message that can't be decoded, or that has no handler to go to, is dropped but still
        // counts as handled.
        CefRefPtr<CefProcessMessage> m = GVariantCodec::toMessage(params);
        if (m && self->handler_)
            self->handler_->OnProcessMessageReceived(browser.get(), PID_BROWSER, m);
        return TRUE;
    }
    // The type is checked first because g_variant_get requires the format to match. Parameters of
    // another shape fall through to FALSE, which leaves the message unhandled.
    if (name == kLoadError && params && g_variant_is_of_type(params, G_VARIANT_TYPE("(iss)"))) {
        gint32 code = 0;
        const char* text = nullptr;
        const char* url = nullptr;
        // The & forms borrow the strings from params instead of copying them, so there is nothing
        // to free; the handler is given its own copies.
        g_variant_get(params, "(i&s&s)", &code, &text, &url);
        // The message names no frame, so the error is reported for the main frame.
        CefRefPtr<CefFrame> main = browser->GetMainFrame();
        if (self->loadHandler_ && main)
            self->loadHandler_->OnLoadError(
                browser.get(), main, static_cast<cef_errorcode_t>(code), std::string(text), std::string(url));
        return TRUE;
    }
    return FALSE;
}

} // namespace cefwebkit
