/*
 * Keeps browser views in a hash table from creation until their browsers are gone. Closing takes
 * two steps: CloseAllCefView() hides the views and asks their browsers to close, then delCefView()
 * removes a view once its implementation has neither a handler nor pending entries in its closing
 * table. isAllBrowserClosing() reports on the first step and isAllBrowserClosed() on the second.
 * Derived classes supply the signal connections and the owner widget.
 */
#include "CefTopLevelWidgetBase.h"

#include "CefView.h"
#include "CefViewImplementation.h"
#include "Util.h"
#include "reportLog.h"

#include <QCursor>
#include <QWidget>

#include <browla/CefSimplehandler.h>

namespace {
// Keeps the low 32 bits only, so 0x7FFE12345678 is logged as 12345678; good for log lines, not as
// a unique key.
QString address(const CefView* view)
{
    return QString::number(static_cast<quint32>(reinterpret_cast<quintptr>(view)), 16).toUpper();
}

void report(const QString& text)
{
    reportLog::qos(QStringLiteral("app_ui_cef"), text);
}
} // namespace

CefTopLevelWidgetBase::CefTopLevelWidgetBase() = default;

// Runs after the derived part is gone, so it may only use functions that call none of the pure
// virtuals; CloseAllCefView() meets that. Clearing the table deletes no view.
CefTopLevelWidgetBase::~CefTopLevelWidgetBase()
{
    CloseAllCefView();
    mCefViews.clear();
}

void CefTopLevelWidgetBase::createCefView(QWidget* parent, QString url, QRect rect, CefView*& view)
{
    // Written to the caller's variable before addCefView(), so connectCefViewSignals() already
    // finds it set.
    view = new CefView(url, rect, parent);
    report(QStringLiteral("new: 0x%1 url=%2").arg(address(view), QString::fromUtf8(url.toUtf8())));
    addCefView(view);
}

void CefTopLevelWidgetBase::addCefView(CefView* view)
{
    report(QStringLiteral("add to list begin!"));
    // Connects on first entry only; adding the same view again would otherwise deliver its signals
    // twice.
    if (!mCefViews.contains(view))
        connectCefViewSignals(view);
    mCefViews[view] = true;
    report(QStringLiteral("add to list end!"));
}

void CefTopLevelWidgetBase::CloseAllCefView()
{
    report(QStringLiteral("close all browser begin!"));
    // Works on a copy of the keys, so a delCefView() call made while a browser closes cannot
    // invalidate the loop.
    const QList<CefView*> views = mCefViews.keys();
    for (CefView* view : views) {
        view->hide();
        report(QStringLiteral("close browser 0x%1 begin!").arg(address(view)));
        if (CefView::Implementation* impl = view->implementation())
            impl->closeBrowsers(false);
        report(QStringLiteral("close browser 0x%1 end!").arg(address(view)));
    }
    report(QStringLiteral("close all browser end!"));
}

bool CefTopLevelWidgetBase::isAllBrowserClosing()
{
    report(QStringLiteral("is all browser closing begin!"));
    for (auto it = mCefViews.cbegin(); it != mCefViews.cend(); ++it) {
        CefView::Implementation* impl = it.key()->implementation();
        // A view without implementation or handler counts as closing, and an empty table gives
        // true.
        if (impl && impl->handler() && !impl->handler()->IsBrowserClosing())
            return false;
    }
    report(QStringLiteral("is all browser closing(true) end!"));
    return true;
}

bool CefTopLevelWidgetBase::isAllBrowserClosed()
{
    report(QStringLiteral("is all browser closed begin!"));
    return mCefViews.isEmpty();
}

bool CefTopLevelWidgetBase::delCefView(CefView* view)
{
    report(QStringLiteral("del from list begin!"));
    // A view already taken out (a late second before-close) may be gone: only the table's views are touched.
    if (!mCefViews.contains(view)) {
        report(QStringLiteral("del from list end 2!"));
        return false;
    }
    CefView::Implementation* impl = view->implementation();
    // The browser is still there or still closing: the view stays in the table and the caller has
    // to call again later.
    if (impl && (impl->handler() || !impl->closingTableEmpty())) {
        report(QStringLiteral("del from list end 2!"));
        return false;
    }
    disconnectCefViewSiganls(view);
    mCefViews.remove(view);
    // Deferred deletion keeps the view valid until control returns to the event loop, so the log
    // line below and a signal of this view still on the call stack can use it.
    view->deleteLater();
    report(QStringLiteral("delete: 0x%1").arg(address(view)));
    report(QStringLiteral("del from list end 1!"));
    return true;
}

void CefTopLevelWidgetBase::handleCefFocusForTouchScreen()
{
    QWidget* owner = getWidget();
    for (auto it = mCefViews.cbegin(); it != mCefViews.cend(); ++it) {
        CefView* view = it.key();
        if (!view->isVisible())
            continue;
        // Cursor coordinates are divided by the screen ratio and truncated: at 1.5, the point
        // (300, 151) becomes (200, 100). Without an owner the ratio is 1.
        const double ratio = owner ? Util_getWidgetScreenDevicePixelRatioDPI(owner) : 1.0;
        const QPoint cursor = QCursor::pos();
        const QPoint point(static_cast<int>(cursor.x() / ratio), static_cast<int>(cursor.y() / ratio));
        if (view->geometry().contains(point)) {
            view->setBrowserFocus();
        } else if (owner && !owner->isActiveWindow()) {
            owner->setFocus(Qt::OtherFocusReason);
            owner->activateWindow();
        }
    }
}

void CefTopLevelWidgetBase::showBrowserAlphaLayoutMask(bool show)
{
    report(QStringLiteral("showBrowserAlphaLayoutMask begin!"));
    for (auto it = mCefViews.cbegin(); it != mCefViews.cend(); ++it)
        it.key()->showBrowserAlphaLayoutMask(show);
    report(QStringLiteral("showBrowserAlphaLayoutMask end!"));
}

void CefTopLevelWidgetBase::showBrowserOpacityAlphaLayoutMask(double opacity)
{
    report(QStringLiteral("showBrowserOpacityAlphaLayoutMask begin!"));
    for (auto it = mCefViews.cbegin(); it != mCefViews.cend(); ++it)
        it.key()->showBrowserOpacityAlphaLayoutMask(opacity);
    report(QStringLiteral("showBrowserOpacityAlphaLayoutMask end!"));
}
