#include "BrowserHost.h"

#include "BrowserSurface.h"
#include "FrameworkThread.h"
#include "MessageRoutes.h"
#include "browla/BrowlaState.h"
#include "browla/CefBrowserDelegate.h"
#include "browla/IInterfaceCallback.h"

#include <cefhost/RendererChannel.h>

#include <QTimer>

namespace browla {

CefRefPtr<CefListValue> rendererExtraInfo()
{
    // Elements 0 to 2 are unused; 3 is the student id (none yet), 4 the face-sticker switch.
    CefRefPtr<CefListValue> info = CefListValue::Create();
    for (size_t i = 0; i < 4; ++i)
        info->SetString(i, std::string());
    info->SetBool(4, ARenabled());
    return info;
}

BrowserHost::BrowserHost(
    std::shared_ptr<BrowserShared> shared, QString program, int browserId, QString url, int closeTimeoutMs)
    : shared_(std::move(shared))
    , program_(std::move(program))
    , pendingId_(browserId)
    , startUrl_(std::move(url))
    , closeTimeoutMs_(closeTimeoutMs)
{ }

BrowserHost::~BrowserHost()
{
    // A channel still waiting for its deferred delete goes with its parent.
    shutdown();
}

void BrowserHost::start()
{
    if (closeRequested_ || channel_)
        return;
    channel_ = new cefhost::RendererChannel(this);
    channel_->setProgram(program_);
    channel_->setExtraInfo(rendererExtraInfo());
    connect(channel_, &cefhost::RendererChannel::browserCreated, this, &BrowserHost::onCreated);
    connect(channel_, &cefhost::RendererChannel::browserDestroyed, this, [this](int) {
        if (closeRequested_)
            finishClose();
    });
    connect(channel_, &cefhost::RendererChannel::loadStart, this, [this](int, qint64, bool isMain, const QString& url) {
        if (!isMain)
            return;
        shared_->setUrl(url.toStdString());
        showState(QStringLiteral("Loading %1").arg(url));
    });
    connect(channel_, &cefhost::RendererChannel::loadEnd, this,
        [this](int, qint64, bool isMain, const QString& url, int status) {
            if (!isMain)
                return;
            const std::string u = url.toStdString();
            shared_->setUrl(u);
            showState(QStringLiteral("Loaded (HTTP %1)").arg(status));
            shared_->callDelegate([&](CefBrowserDelegate* d) { d->OnBrowserLoadEnd(u.c_str()); });
        });
    connect(channel_, &cefhost::RendererChannel::loadError, this,
        [this](int, qint64, bool isMain, int code, const QString& text, const QString& failedUrl) {
            if (!isMain)
                return;
            const std::string u = failedUrl.toStdString();
            shared_->setUrl(u);
            showState(QStringLiteral("Failed to load: %1 (%2)").arg(text).arg(code));
            shared_->callDelegate([&](CefBrowserDelegate* d) { d->OnBrowserLoadError(code, u.c_str()); });
        });
    connect(channel_, &cefhost::RendererChannel::titleChange, this, [this](int id, const QString& title) {
        const QByteArray t = title.toUtf8();
        auto shared = shared_;
        FrameworkThread::postToGui([shared, title] {
            if (shared->surface)
                shared->surface->setTitle(title);
        });
        shared_->callDelegate([&](CefBrowserDelegate* d) { d->OnBrowserTitleChange(id, t.constData()); });
    });
    connect(channel_, &cefhost::RendererChannel::processMessageReceived, this,
        [this](int id, CefRefPtr<CefProcessMessage> message) {
            RouteTarget target;
            target.browserId = id;
            target.url = shared_->currentUrl();
            target.callback = GetCallback();
            target.delegate = [this](std::function<void(CefBrowserDelegate*)> fn) { shared_->callDelegate(fn); };
            routeMessage(target, message);
        });
    connect(channel_, &cefhost::RendererChannel::disconnected, this, &BrowserHost::onEnded);
    connect(channel_, &cefhost::RendererChannel::processFinished, this,
        [this](int code, QProcess::ExitStatus) { onEnded(QStringLiteral("renderer ended (%1)").arg(code)); });

    if (!channel_->start()) {
        ended_ = true;
        showState(QStringLiteral("The renderer could not be started"));
        return;
    }
    shared_->pid.store(channel_->processId());
    channel_->createBrowser(pendingId_, startUrl_);
    showState(QStringLiteral("Starting %1").arg(startUrl_));
}

void BrowserHost::onCreated(int browserId)
{
    if (browserId != pendingId_ || closed_)
        return;
    shared_->browserId.store(browserId);
    shared_->callDelegate([](CefBrowserDelegate* d) { d->OnBrowserCreated(); });
}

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

void BrowserHost::loadUrl(const QString& url)
{
    if (channel_ && !ended_ && shared_->browserId.load() != -1)
        channel_->loadUrl(pendingId_, url);
}

void BrowserHost::reload()
{
    if (channel_ && !ended_ && shared_->browserId.load() != -1)
        channel_->reload(pendingId_);
}

void BrowserHost::executeJavaScript(const QString& code)
{
    if (channel_ && !ended_)
        channel_->executeJavaScript(pendingId_, code, QString::fromStdString(shared_->currentUrl()));
}

void BrowserHost::sendMessage(CefRefPtr<CefProcessMessage> message)
{
    if (channel_ && !ended_)
        channel_->sendProcessMessage(pendingId_, message);
}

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
    if (ended_ || !channel_ || !channel_->closeBrowser(pendingId_)) {
        finishClose();
        return;
    }
    closeTimer_ = new QTimer(this);
    closeTimer_->setSingleShot(true);
    connect(closeTimer_, &QTimer::timeout, this, &BrowserHost::finishClose);
    closeTimer_->start(closeTimeoutMs_);
}

void BrowserHost::finishClose()
{
    if (closed_)
        return;
    closed_ = true;
    shutdown();
    const int id = shared_->browserId.load();
    shared_->callDelegate([id](CefBrowserDelegate* d) { d->OnBrowserBeforeClose(id); });
}

void BrowserHost::shutdown()
{
    if (!channel_)
        return;
    cefhost::RendererChannel* channel = channel_;
    channel_ = nullptr;
    channel->disconnect(this);
    channel->stop(closeTimeoutMs_);
    // This may run inside the channel's own read handler (the renderer's "BrowserDestroyed" ends the close), which
    // goes on using the channel after the signal: it is deleted once control is back in the event loop.
    channel->deleteLater();
    shared_->pid.store(0);
}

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
