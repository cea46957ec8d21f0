/*
 * Runs one browser from start to close over a page channel, which is either a renderer process
 * driven from the host's own thread or a web view that lives on the GUI thread. Calls go down
 * through onChannel, which hides that difference; signals come back through connectChannel and end
 * in the shared state, the surface and the delegate. The surface is touched only in functions
 * posted to the GUI thread. start() comes first; close() then leads, by whichever event arrives
 * first, to a single finishClose(), which drops the channel and reports before-close.
 */
#include "BrowserHost.h"

#include "BrowserSurface.h"
#include "CookieStore.h"
#include "FrameworkThread.h"
#include "MessageRoutes.h"
#include "browla/BrowlaState.h"
#include "browla/CefBrowserDelegate.h"
#include "browla/IInterfaceCallback.h"

#include <cefhost/RendererChannel.h>
#include <cefhost/WebViewChannel.h>

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace browla {

// The values are taken at the moment of the call; a cookie or switch changed later does not alter
// the list.
CefRefPtr<CefListValue> rendererExtraInfo(const std::string& startUrl)
{
    // Elements 0 to 2 are unused; 3 is the start page's "studentId" cookie, 4 the face-sticker switch.
    CefRefPtr<CefListValue> info = CefListValue::Create();
    for (size_t i = 0; i < 3; ++i)
        info->SetString(i, std::string());
    std::string studentId;
    CookieStore::shared().value(startUrl, "studentId", studentId);
    info->SetString(3, studentId);
    info->SetBool(4, ARenabled());
    return info;
}

// Only stores its arguments; no channel is connected before start(). The host owns a view passed
// as started, and shutdown() deletes it if start() never took it over.
BrowserHost::BrowserHost(std::shared_ptr<BrowserShared> shared, QString program, int browserId, QString url,
    int closeTimeoutMs, std::shared_ptr<cefhost::WebViewContext> web, bool embed, cefhost::WebViewChannel* started)
    : shared_(std::move(shared))
    , program_(std::move(program))
    , pendingId_(browserId)
    , startUrl_(std::move(url))
    , closeTimeoutMs_(closeTimeoutMs)
    , web_(std::move(web))
    , embed_(embed)
    , started_(started)
{ }

BrowserHost::~BrowserHost()
{
    // A channel still waiting for its deferred delete goes with its parent.
    shutdown();
}

// Does nothing once a close was asked for or a channel exists. Picks the channel in this order:
// the view started ahead, a new web view, a renderer process.
void BrowserHost::start()
{
    if (closeRequested_ || channel_)
        return;
    const bool startedAhead = started_;
    if (startedAhead) {
        channel_ = started_;
        // Cleared because shutdown() deletes whatever started_ points to, and the view is now
        // channel_.
        started_ = nullptr;
        onGui_ = true;
    } else if (web_) {
        auto* view = new cefhost::WebViewChannel(std::move(web_));
        view->setEmbeddable(embed_);
        // The view is used and deleted on the GUI thread, so it must belong there. It is not made
        // a child of the host, since Qt cannot move an object that has a parent.
        view->moveToThread(QCoreApplication::instance()->thread());
        channel_ = view;
        onGui_ = true;
    } else {
        auto* script = new cefhost::RendererChannel(this);
        script->setProgram(program_);
        script->setExtraInfo(rendererExtraInfo(startUrl_.toStdString()));
        channel_ = script;
    }
    // Connected before anything is started or released, so that the first signals find their
    // receivers.
    connectChannel();
    if (onGui_) {
        const int id = pendingId_;
        const QString url = startUrl_;
        auto shared = shared_;
        const bool embed = embed_;
        // The function runs later on the GUI thread, when the host may be gone: it captures copies
        // and never this.
        onChannel([id, url, shared, embed, startedAhead](cefhost::PageChannel* channel) {
            auto* view = static_cast<cefhost::WebViewChannel*>(channel);
            if (startedAhead) {
                // What the view did since it started comes now, in its order.
                view->release();
            } else {
                view->start();
                view->createBrowser(id, url);
            }
            const quint64 window = embed ? view->nativeWindow(id) : 0;
            if (window && shared->surface) {
                QPointer<BrowserSurface> surface(shared->surface);
                view->setHostKeyHandler(
                    [surface](int key, int modifiers) { return surface && surface->handToWindow(key, modifiers); });
                // The surface may keep this resize function longer than the view lives; the weak
                // pointer turns a late call into nothing.
                QPointer<cefhost::WebViewChannel> weak(view);
                shared->surface->embed(window, [weak, id](int w, int h) {
                    if (weak)
                        weak->resizeBrowser(id, w, h);
                });
            }
        });
        showState(QStringLiteral("Starting %1").arg(startUrl_));
        return;
    }
    // On failure the delegate hears nothing yet: the browser id is still -1, and a later close()
    // reports before-close with it.
    if (!channel_->start()) {
        ended_ = true;
        showState(QStringLiteral("The renderer could not be started"));
        return;
    }
    shared_->pid.store(channel_->processId());
    channel_->createBrowser(pendingId_, startUrl_);
    showState(QStringLiteral("Starting %1").arg(startUrl_));
}

// With a renderer process fn runs at once on the calling thread; with a web view it is posted, and
// dropped if the view is gone by then. fn must therefore own what it uses and not count on having
// run when this returns.
void BrowserHost::onChannel(std::function<void(cefhost::PageChannel*)> fn)
{
    if (!channel_)
        return;
    if (!onGui_) {
        fn(channel_);
        return;
    }
    QPointer<cefhost::PageChannel> channel(channel_);
    FrameworkThread::postToGui([channel, fn] {
        if (channel)
            fn(channel.data());
    });
}

// Each connection names the host as receiver, so the handlers run on the host's thread and
// shutdown() can cut them all with one disconnect.
void BrowserHost::connectChannel()
{
    connect(channel_, &cefhost::PageChannel::browserCreated, this, &BrowserHost::onCreated);
    // Counts only as the end of a close that was asked for.
    connect(channel_, &cefhost::PageChannel::browserDestroyed, this, [this](int) {
        if (closeRequested_)
            finishClose();
    });
    connect(channel_, &cefhost::PageChannel::loadStart, this, [this](int, qint64, bool isMain, const QString& url) {
        // A frame inside the page, such as an iframe, must not replace the page's address or
        // state.
        if (!isMain)
            return;
        shared_->setUrl(url.toStdString());
        showState(QStringLiteral("Loading %1").arg(url));
    });
    connect(channel_, &cefhost::PageChannel::loadEnd, this,
        [this](int, qint64, bool isMain, const QString& url, int status) {
            if (!isMain)
                return;
            const std::string u = url.toStdString();
            // Set before showState(), which reads the address back from the shared state.
            shared_->setUrl(u);
            showState(QStringLiteral("Loaded (HTTP %1)").arg(status));
            // The text is lent to the delegate for the length of the call; it is captured by
            // reference and dies with this handler.
            shared_->callDelegate([&](CefBrowserDelegate* d) { d->OnBrowserLoadEnd(u.c_str()); });
        });
    connect(channel_, &cefhost::PageChannel::loadError, this,
        [this](int, qint64, bool isMain, int code, const QString& text, const QString& failedUrl) {
            if (!isMain)
                return;
            const std::string u = failedUrl.toStdString();
            shared_->setUrl(u);
            showState(QStringLiteral("Failed to load: %1 (%2)").arg(text).arg(code));
            shared_->callDelegate([&](CefBrowserDelegate* d) { d->OnBrowserLoadError(code, u.c_str()); });
        });
    // The title goes two ways: to the surface by a posted function with its own copy, and to the
    // delegate from here as UTF-8.
    connect(channel_, &cefhost::PageChannel::titleChange, this, [this](int id, const QString& title) {
        const QByteArray t = title.toUtf8();
        auto shared = shared_;
        FrameworkThread::postToGui([shared, title] {
            if (shared->surface)
                shared->surface->setTitle(title);
        });
        shared_->callDelegate([&](CefBrowserDelegate* d) { d->OnBrowserTitleChange(id, t.constData()); });
    });
    connect(channel_, &cefhost::PageChannel::processMessageReceived, this,
        [this](int id, CefRefPtr<CefProcessMessage> message) {
            RouteTarget target;
            target.browserId = id;
            target.url = shared_->currentUrl();
            // Read for each message, so a callback registered or removed meanwhile counts from the
            // next one.
            target.callback = GetCallback();
            target.delegate = [this](std::function<void(CefBrowserDelegate*)> fn) { shared_->callDelegate(fn); };
            target.reply = [this](CefRefPtr<CefProcessMessage> answer) { sendMessage(answer); };
            routeMessage(target, message);
        });
    // One ending renderer can raise both this signal and the next; onEnded() acts on the first and
    // ignores the other.
    connect(channel_, &cefhost::PageChannel::disconnected, this, &BrowserHost::onEnded);
    connect(channel_, &cefhost::PageChannel::processFinished, this,
        [this](int code, QProcess::ExitStatus) { onEnded(QStringLiteral("renderer ended (%1)").arg(code)); });
}

// Ignores another browser's id, and a creation that arrives after the close was finished. Storing
// the id opens loadUrl() and reload(), which do nothing while it is -1.
void BrowserHost::onCreated(int browserId)
{
    if (browserId != pendingId_ || closed_)
        return;
    shared_->browserId.store(browserId);
    // For a renderer process start() has already stored the process id.
    if (onGui_)
        shared_->pid.store(channel_->processId());
    shared_->callDelegate([](CefBrowserDelegate* d) { d->OnBrowserCreated(); });
}

// The same event means two things: after close() it is the expected end and finishes the close,
// otherwise it is reported to the delegate as a crash with the last known address.
void BrowserHost::onEnded(const QString& reason)
{
    if (ended_)
        return;
    ended_ = true;
    shared_->pid.store(0);
    if (closeRequested_) {
        finishClose();
        return;
    }
    showState(QStringLiteral("The page's renderer ended: %1").arg(reason));
    const std::string u = shared_->currentUrl();
    shared_->callDelegate([&](CefBrowserDelegate* d) { d->OnBrowserRenderCrashed(u.c_str()); });
}

// An address given before the browser exists or after its end is dropped, not kept for later.
void BrowserHost::loadUrl(const QString& url)
{
    const int id = pendingId_;
    if (!ended_ && shared_->browserId.load() != -1)
        onChannel([id, url](cefhost::PageChannel* channel) { channel->loadUrl(id, url); });
}

void BrowserHost::reload()
{
    const int id = pendingId_;
    if (!ended_ && shared_->browserId.load() != -1)
        onChannel([id](cefhost::PageChannel* channel) { channel->reload(id); });
}

void BrowserHost::executeJavaScript(const QString& code)
{
    const int id = pendingId_;
    // Taken now, so a page change before a posted call runs does not alter the address sent with
    // the code.
    const QString url = QString::fromStdString(shared_->currentUrl());
    if (!ended_)
        onChannel([id, code, url](cefhost::PageChannel* channel) { channel->executeJavaScript(id, code, url); });
}

void BrowserHost::sendMessage(CefRefPtr<CefProcessMessage> message)
{
    const int id = pendingId_;
    if (!ended_)
        onChannel([id, message](cefhost::PageChannel* channel) { channel->sendProcessMessage(id, message); });
}

void BrowserHost::snapshot(const QString& pngFile)
{
    const int id = pendingId_;
    // Only web views can do this; the test also makes the cast below valid.
    if (onGui_ && !ended_)
        onChannel([id, pngFile](cefhost::PageChannel* channel) {
            static_cast<cefhost::WebViewChannel*>(channel)->snapshot(id, pngFile, [](bool) {});
        });
}

// Works once; later calls return at once. With a live browser it only asks the channel to close
// and then waits for browserDestroyed, the renderer's end or the timer.
void BrowserHost::close()
{
    if (closeRequested_)
        return;
    closeRequested_ = true;
    if (shared_->browserId.load() == -1) {
        // No browser came into being: end the renderer, and still report before-close (with no id), so that
        // an owner waiting for it goes on.
        finishClose();
        return;
    }
    if (ended_ || !channel_) {
        finishClose();
        return;
    }
    if (onGui_) {
        const int id = pendingId_;
        auto shared = shared_;
        onChannel([id, shared](cefhost::PageChannel* channel) {
            // The surface gives the view's window up before the browser in it starts to close.
            if (shared->surface)
                shared->surface->unembed();
            channel->closeBrowser(id);
        });
    } else if (!channel_->closeBrowser(pendingId_)) {
        finishClose();
        return;
    }
    closeTimer_ = new QTimer(this);
    closeTimer_->setSingleShot(true);
    connect(closeTimer_, &QTimer::timeout, this, &BrowserHost::finishClose);
    closeTimer_->start(closeTimeoutMs_);
}

// Several events may lead here for one close; closed_ lets the first through, so before-close is
// reported once. The channel is let go before the delegate hears of it.
void BrowserHost::finishClose()
{
    if (closed_)
        return;
    closed_ = true;
    shutdown();
    const int id = shared_->browserId.load();
    shared_->callDelegate([id](CefBrowserDelegate* d) { d->OnBrowserBeforeClose(id); });
}

// May run twice, from finishClose() and from the destructor: each pointer is cleared before its
// object is let go, so the second run finds nothing.
void BrowserHost::shutdown()
{
    if (cefhost::WebViewChannel* started = started_) {
        // Never taken over: the view goes on its own thread.
        started_ = nullptr;
        FrameworkThread::postToGui([started] { delete started; });
    }
    if (!channel_)
        return;
    cefhost::PageChannel* channel = channel_;
    channel_ = nullptr;
    // Cut before stop(), so that the renderer's end caused here does not come back into onEnded().
    channel->disconnect(this);
    shared_->pid.store(0);
    if (!onGui_) {
        channel->stop(closeTimeoutMs_);
        // This may run inside the channel's own read handler (the renderer's "BrowserDestroyed" ends the close),
        // which goes on using the channel after the signal: it is deleted once control is back in the event loop.
        channel->deleteLater();
        return;
    }
    // The view goes on the GUI thread, after the surface gave its window up.
    auto shared = shared_;
    // From here the posted function alone owns the view; it holds the shared state because the
    // host may be destroyed before it runs.
    FrameworkThread::postToGui([channel, shared] {
        if (shared->surface)
            shared->surface->unembed();
        delete channel;
    });
}

// The address is read on the calling thread and travels with the state text. An empty one leaves
// the surface's address as it was.
void BrowserHost::showState(const QString& state)
{
    auto shared = shared_;
    const QString url = QString::fromStdString(shared_->currentUrl());
    FrameworkThread::postToGui([shared, state, url] {
        if (!shared->surface)
            return;
        shared->surface->setState(state);
        if (!url.isEmpty())
            shared->surface->setAddress(url);
    });
}

} // namespace browla
