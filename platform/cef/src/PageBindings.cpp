/*
 * Gives the page environment its native side: function calls go to the ContextState, console text
 * to the runtime log, and location and title to the frame. Timers are kept here, as one QTimer and
 * one map entry per id, and fire() runs their callbacks in the context. Location changes are
 * queued through loadLater(), because loading at once would release the context whose script is
 * still running.
 */
#include "PageBindings.h"

#include <QJSEngine>
#include <QTimer>
#include <QUrl>

#include "ContextState.h"
#include "PageFrame.h"
#include "Runtime.h"

namespace cefhost {

PageBindings::PageBindings(ContextState* state)
    : state_(state)
{ }

PageBindings::~PageBindings()
{
    // The timers are also children of this object. Deleting one takes it off the child list, so
    // the QObject destructor does not delete it again.
    for (const Timer& t : qAsConst(timers_))
        delete t.timer;
    timers_.clear();
}

QJSValue PageBindings::call(int id, const QJSValue& self, const QJSValue& args)
{
    return state_->callNative(id, self, args);
}

void PageBindings::console(const QString& level, const QString& text)
{
    Runtime::current()->log(QStringLiteral("console.") + level, text);
}

int PageBindings::setTimer(const QJSValue& callback, double delayMs, bool repeat, const QJSValue& args)
{
    // Ids start at 1, so 0 is not a timer's id.
    const int id = ++lastTimerId_;
    auto* timer = new QTimer(this);
    timer->setSingleShot(!repeat);
    // Zero, negative, NaN and too large delays become 0, since converting them blindly could
    // overflow int. Fractions are cut: 2.9 gives 2 ms.
    timer->setInterval(delayMs > 0 && delayMs < 2147483647.0 ? static_cast<int>(delayMs) : 0);
    connect(timer, &QTimer::timeout, this, [this, id] { fire(id); });
    timers_.insert(id, { timer, callback, args, repeat });
    timer->start();
    return id;
}

void PageBindings::clearTimer(int id)
{
    auto it = timers_.find(id);
    if (it == timers_.end())
        return;
    it->timer->stop();
    it->timer->deleteLater();
    timers_.erase(it);
}

void PageBindings::fire(int id)
{
    auto it = timers_.find(id);
    if (it == timers_.end())
        return;
    // Works on a copy, because the callback may clear its own timer and so erase the map entry.
    const Timer t = *it;
    if (!t.repeat) {
        // The timer is emitting its signal at this point, so it is deleted later from the event
        // loop.
        t.timer->deleteLater();
        timers_.erase(it);
    }
    QJSValue result;
    ScriptError error;
    if (t.callback.isCallable()) {
        QJSValueList args;
        const int n = t.args.property(QStringLiteral("length")).toInt();
        for (int i = 0; i < n; ++i)
            args << t.args.property(static_cast<quint32>(i));
        if (!state_->invoke(t.callback, state_->engine()->globalObject(), args, result, error))
            state_->reportUncaught(error);
    } else {
        // A handler that isn't a function is turned into text and run as a script of the page, as
        // in setTimeout("f()", 10).
        state_->runScript(t.callback.toString(), href(), 1);
    }
}

QString PageBindings::href() const
{
    return state_->frame() ? state_->frame()->url() : QString();
}

QString PageBindings::origin() const
{
    const QUrl url(href());
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("file"))
        return QStringLiteral("file://");
    if ((scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return QStringLiteral("null");
    const int port = url.port();
    const bool standard = port < 0 || port == (scheme == QLatin1String("https") ? 443 : 80);
    QString host = url.host(QUrl::FullyEncoded);
    // QUrl returns an IPv6 host without its brackets, so ::1 has to become [::1] before a port can
    // follow.
    if (host.contains(QLatin1Char(':')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    return scheme + QStringLiteral("://") + host + (standard ? QString() : QLatin1Char(':') + QString::number(port));
}

void PageBindings::navigate(const QString& url)
{
    if (PageFrame* frame = state_->frame())
        frame->loadLater(frame->resolve(url), TT_LINK);
}

void PageBindings::reload()
{
    if (PageFrame* frame = state_->frame())
        frame->loadLater(frame->url(), TT_RELOAD);
}

QString PageBindings::title() const
{
    return state_->frame() ? state_->frame()->title() : QString();
}

void PageBindings::setTitle(const QString& title)
{
    if (PageFrame* frame = state_->frame())
        frame->setTitle(title);
}

} // namespace cefhost
