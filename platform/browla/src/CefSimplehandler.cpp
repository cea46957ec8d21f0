/*
 * Gives the program a browser handle whose calls are turned into work for a BrowserHost on the
 * framework thread. CreateBrowser() builds the surface and the host, then queues the start; later
 * calls are posted in order through Private::onHost() and return without waiting. BrowserShared
 * carries the state that both threads need, while the history stays on this side. Process-wide
 * settings are read when a browser is created, so they have to be set before that.
 */
#include "browla/CefSimplehandler.h"

#include "BrowserHost.h"
#include "BrowserSurface.h"
#include "FrameworkThread.h"
#include "WebEngine.h"
#include "browla/CefBrowserDelegate.h"

#include "SpecialFolders.h"

#include <QCoreApplication>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <cstring>

namespace {
// Guards the program path and the close timeout; the id counter is atomic and needs no lock. Ids
// start at 1, which keeps them apart from -1, the value for no browser.
std::mutex g_settingsMutex;
std::string g_rendererProgram;
int g_closeTimeoutMs = 3000;
std::atomic<int> g_nextBrowserId { 1 };

QString rendererProgram()
{
    std::lock_guard<std::mutex> lock(g_settingsMutex);
    if (!g_rendererProgram.empty())
        return QString::fromStdString(g_rendererProgram);
    return QString::fromStdString(macos::executableDir())
        + QStringLiteral("/../Frameworks/LumoVenxo Helper.app/Contents/MacOS/LumoVenxo Helper");
}

int closeTimeout()
{
    std::lock_guard<std::mutex> lock(g_settingsMutex);
    return g_closeTimeoutMs;
}
} // namespace

struct CefSimplehandler::Private
{
    std::shared_ptr<browla::BrowserShared> shared = std::make_shared<browla::BrowserShared>();
    browla::BrowserHost* host = nullptr; // lives on the framework thread
    QStringList history;
    int historyIndex = -1;
    // Dies with this struct, so a weak_ptr to it tells a queued GUI call whether the Private still
    // exists.
    std::shared_ptr<Private*> self = std::make_shared<Private*>(this); // GUI thread only

    // Copies the host pointer and fn into the posted call, which therefore never touches this
    // Private and may run after it is gone. fn must capture by value for the same reason. Without
    // a host the call is dropped.
    template <typename Fn> void onHost(Fn fn)
    {
        if (!host)
            return;
        browla::BrowserHost* h = host;
        browla::FrameworkThread::post([h, fn] { fn(h); });
    }
};

CefSimplehandler::CefSimplehandler(CefBrowserDelegate* delegate)
    : d(new Private)
{
    d->shared->delegate = delegate;
}

CefSimplehandler::~CefSimplehandler()
{
    // Comes first, so that the delegate gets no more calls while the host is still finishing its
    // queued work.
    DetachDelegate();
    if (d->host) {
        browla::BrowserHost* h = d->host;
        d->host = nullptr;
        // Queued after every earlier call to the host, so it goes last.
        browla::FrameworkThread::post([h] { delete h; });
    }
    // The surface is a child of the browser's window; it goes with that window when released elsewhere.
    QCoreApplication* app = QCoreApplication::instance();
    // The surface pointer is a QPointer and reads null if the parent window has already deleted
    // the surface. Deleting a window is left out on other threads or without an application
    // object.
    if (d->shared->surface && app && QThread::currentThread() == app->thread())
        delete d->shared->surface.data();
}

// callDelegate() holds the same mutex while the delegate runs, so this waits for a call in
// progress, and none starts afterwards. It must not be called from inside such a call, as the
// mutex is not recursive.
void CefSimplehandler::DetachDelegate()
{
    std::lock_guard<std::mutex> lock(d->shared->delegateMutex);
    d->shared->delegate = nullptr;
}

void CefSimplehandler::SetRendererProgram(const std::string& path)
{
    std::lock_guard<std::mutex> lock(g_settingsMutex);
    g_rendererProgram = path;
}

// The id is taken from the same counter as in CreateBrowser(), so a browser started ahead never
// shares a number with another. An empty url uses up no id.
void CefSimplehandler::PrestartBrowser(const std::string& url)
{
    if (!url.empty())
        browla::WebEngine::prestart(rendererProgram(), QString::fromStdString(url), g_nextBrowserId.fetch_add(1));
}

void CefSimplehandler::EndPrestartedBrowser()
{
    browla::WebEngine::endPrestarted();
}

void CefSimplehandler::SetBrowserEngine(const std::string& engine)
{
    browla::WebEngine::setChoice(engine);
}

void CefSimplehandler::SetRendererExtensionDirectory(const std::string& path)
{
    browla::WebEngine::setExtensionDirectory(path);
}

// The value is handed to the host when it is built, so a change affects browsers created later,
// not a running one.
void CefSimplehandler::SetCloseTimeout(int ms)
{
    std::lock_guard<std::mutex> lock(g_settingsMutex);
    g_closeTimeoutMs = ms;
}

long long CefSimplehandler::RendererProcessId() const
{
    return d->shared->pid.load();
}

void CefSimplehandler::WritePageSnapshot(const std::string& pngFile)
{
    const QString file = QString::fromStdString(pngFile);
    d->onHost([file](browla::BrowserHost* host) { host->snapshot(file); });
}

// A handler creates one browser: the call fails once a host exists or closing has been requested.
// True means that the start is queued, not that the renderer runs.
bool CefSimplehandler::CreateBrowser(void* parentWindowId, int x, int y, int w, int h, const char* url)
{
    if (d->host || d->shared->closing.load())
        return false;
    const QString address = QString::fromUtf8(url ? url : "");
    // When the id matches none of the program's own windows, the browser is still created, just
    // without a surface.
    if (QWindow* parent = browla::BrowserSurface::findWindow(parentWindowId)) {
        auto* surface = new browla::BrowserSurface(parent);
        surface->setGeometry(0, 0, w > 0 ? w : 1, h > 0 ? h : 1);
        surface->setAddress(address);
        surface->show();
        d->shared->surface = surface;
    }
    Q_UNUSED(x)
    Q_UNUSED(y)
    d->shared->setUrl(address.toStdString());
    d->history = QStringList { address };
    d->historyIndex = 0;
    const QString program = rendererProgram();
    std::shared_ptr<cefhost::WebViewContext> web = browla::WebEngine::contextFor(program, address);
    int browserId = 0;
    // A browser started ahead brings the id it was given then; a fresh number is drawn only when
    // there is none to take over.
    cefhost::WebViewChannel* started = browla::WebEngine::takePrestarted(program, address, &browserId);
    if (!started)
        browserId = g_nextBrowserId.fetch_add(1);
    d->host = new browla::BrowserHost(
        d->shared, program, browserId, address, closeTimeout(), web, web && browla::WebEngine::embeds(), started);
    // Must happen before anything is posted to the host, and from the thread that created it,
    // since a QObject can only be pushed away from its own thread.
    d->host->moveToThread(browla::FrameworkThread::context()->thread());
    // The renderer starts once the caller is back in its event loop, so that whoever connects to the delegate
    // right after this call sees every event.
    std::weak_ptr<Private*> weak = d->self;
    // If the handler is destroyed before the event loop gets here, lock() gives null and nothing
    // is started.
    browla::FrameworkThread::postToGui([weak] {
        if (auto self = weak.lock())
            (*self)->onHost([](browla::BrowserHost* host) { host->start(); });
    });
    return true;
}

int CefSimplehandler::GetCurrentBrowser() const
{
    return d->shared->browserId.load();
}

void CefSimplehandler::CloseAllBrowsers(bool)
{
    // Set right here rather than on the framework thread, so V8HandlerExecute() and
    // CreateBrowser() refuse from this moment, before the host has handled the close.
    d->shared->closing.store(true);
    d->onHost([](browla::BrowserHost* host) { host->close(); });
}

void CefSimplehandler::CloseBrowserSignal()
{
    CloseAllBrowsers(false);
}

bool CefSimplehandler::IsBrowserClosing() const
{
    return d->shared->closing.load();
}

void CefSimplehandler::RenderExitSignal()
{
    d->onHost(
        [](browla::BrowserHost* host) { host->sendMessage(CefProcessMessage::Create("msg_do_before_exit_process")); });
}

void CefSimplehandler::ExecuteJavaScript(int browserId, std::string code)
{
    // -1 needs its own test: without a browser GetCurrentBrowser() is also -1, and the two would
    // match.
    if (browserId == -1 || browserId != GetCurrentBrowser())
        return;
    const QString script = QString::fromStdString(code);
    d->onHost([script](browla::BrowserHost* host) { host->executeJavaScript(script); });
}

// Returns 1 once the message is handed on, not when the script function has run. For "f" with
// {"a", "b"} the message carries "f" as element 0 and the list ["a", "b"] as element 1.
// "systemInfoCallBack" travels under its own message name with just the first argument, or an
// empty string when there is none.
int CefSimplehandler::V8HandlerExecute(const char* name, std::vector<std::string> args)
{
    if (!name || GetCurrentBrowser() == -1 || IsBrowserClosing())
        return 0;
    const std::string function(name);
    CefRefPtr<CefProcessMessage> message;
    if (function == "systemInfoCallBack") {
        message = CefProcessMessage::Create("systemInfoCallBack");
        CefRefPtr<CefListValue> list = CefListValue::Create();
        list->SetString(0, args.empty() ? std::string() : args.front());
        message->GetArgumentList()->SetString(0, function);
        message->GetArgumentList()->SetList(1, list);
    } else {
        message = CefProcessMessage::Create("msg_Execute_V8Handler");
        CefRefPtr<CefListValue> list = CefListValue::Create();
        for (size_t i = 0; i < args.size(); ++i)
            list->SetString(i, args[i]);
        message->GetArgumentList()->SetString(0, function);
        message->GetArgumentList()->SetList(1, list);
    }
    d->onHost([message](browla::BrowserHost* host) { host->sendMessage(message); });
    return 1;
}

int CefSimplehandler::V8HandlerExecute(const char* name, const char* data, int a, int b, int c, int dd, int e)
{
    if (!name || GetCurrentBrowser() == -1 || IsBrowserClosing())
        return 0;
    // Image data: element 1 the byte count, 2 to 5 the other ints, 6 the file path; element 0 is not read.
    CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create("imageDataCallBack");
    CefRefPtr<CefListValue> list = CefListValue::Create();
    // Fills the unread slot so the other values keep their positions: data "/p.png" with 4096, 1,
    // 2, 3, 4 gives ["", 4096, 1, 2, 3, 4, "/p.png"].
    list->SetString(0, std::string());
    list->SetInt(1, a);
    list->SetInt(2, b);
    list->SetInt(3, c);
    list->SetInt(4, dd);
    list->SetInt(5, e);
    list->SetString(6, std::string(data ? data : ""));
    message->GetArgumentList()->SetString(0, std::string(name));
    message->GetArgumentList()->SetList(1, list);
    d->onHost([message](browla::BrowserHost* host) { host->sendMessage(message); });
    return 1;
}

void CefSimplehandler::LoadURL(const char* url)
{
    const QString address = QString::fromUtf8(url ? url : "");
    if (!d->host || address.isEmpty())
        return;
    // Drops the entries ahead of the current one: with [A, B, C] at index 1, loading D gives [A,
    // B, D] at index 2. Only addresses from CreateBrowser() and LoadURL() enter the history, not
    // links followed inside the page.
    d->history = d->history.mid(0, d->historyIndex + 1);
    d->history.append(address);
    d->historyIndex = d->history.size() - 1;
    d->onHost([address](browla::BrowserHost* host) { host->loadUrl(address); });
}

void CefSimplehandler::Back()
{
    if (d->historyIndex <= 0)
        return;
    // Moves the index and keeps the entry left behind, so Forward() can return to it.
    const QString address = d->history.at(--d->historyIndex);
    d->onHost([address](browla::BrowserHost* host) { host->loadUrl(address); });
}

void CefSimplehandler::Forward()
{
    // Also covers the time before CreateBrowser(): index -1 and an empty history compare as 0 >=
    // 0.
    if (d->historyIndex + 1 >= d->history.size())
        return;
    const QString address = d->history.at(++d->historyIndex);
    d->onHost([address](browla::BrowserHost* host) { host->loadUrl(address); });
}

void CefSimplehandler::Reload()
{
    d->onHost([](browla::BrowserHost* host) { host->reload(); });
}

void CefSimplehandler::ClearCache() { }

void CefSimplehandler::currentUrl(char* buf, int size)
{
    if (!buf || size <= 0)
        return;
    const std::string url = d->shared->currentUrl();
    const size_t n = std::min(url.size(), static_cast<size_t>(size - 1));
    std::memcpy(buf, url.data(), n);
    buf[n] = '\0';
}

void CefSimplehandler::setBrowserFocus()
{
    if (d->shared->surface)
        d->shared->surface->requestActivate();
}

void CefSimplehandler::reposCefBrowser(int x, int y, int w, int h, float)
{
    // Width and height are held to at least 1. The new size reaches an embedded web view through
    // the surface's resizeEvent().
    if (d->shared->surface)
        d->shared->surface->setGeometry(x, y, w > 0 ? w : 1, h > 0 ? h : 1);
}

void CefSimplehandler::notifyMoveOrResizeStarted() { }
