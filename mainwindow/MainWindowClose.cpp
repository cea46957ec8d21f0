// Close protocol of the main window: every browser view is closed and has reported its end before the
// framework's loop ends; and the connections the main window makes to each new browser view.
#include "MainWindow.h"

#include "AlphaLayoutMaskWidget.h"
#include "CLocalLog.h"
#include "CUpdateWndManager.h"
#include "CefView.h"
#include "ClassRoom.h"
#include "DialogEnsureExist.h"
#include "MvpEntry.h"
#include "Ui_MainWindow.h"
#include "Util.h"
#include "reportLog.h"

#include <browla/CCefManager.h>

#include <QCloseEvent>
#include <QDateTime>

namespace {
// Close attempts while views are still closing are ignored for this long after the first of them.
constexpr qint64 CloseTimeoutSeconds = 7;

// Called after the close steps are logged and before the loop may end, so that their lines do not
// stay in the buffer.
void flushLog()
{
    CLocalLog::ShareInstance()->flush();
}
} // namespace

// mCloseClock, when set, stands in for the system clock. It must count in seconds, because the
// difference is compared with CloseTimeoutSeconds.
qint64 MainWindow::closeClockNow() const
{
    return mCloseClock ? mCloseClock() : QDateTime::currentSecsSinceEpoch();
}

// mLoopQuitter, when set, is called in place of ending the framework's message loop.
void MainWindow::quitLoop()
{
    if (mLoopQuitter)
        mLoopQuitter();
    else
        CCefManager::getInstance()->quitMessageLoop();
}

// Tries four cases in order: forced termination, all views closed, views still closing, and
// otherwise a question to the user. A normal close passes through twice: the first pass asks,
// starts closing the views and hides the window; when the last view has reported,
// OnBrowserOnBeforeClose posts a second close, which finds all views closed and ends the loop.
void MainWindow::closeEvent(QCloseEvent* e)
{
    if (Util_IsAppWillBeForceTerminated()) {
        mWindowWantClose = true;
        _destroyDialogNotice();
        _destoryEyeProtectionBackground();
        reportLog::appLog(QStringLiteral("close by quit"));
        flushLog();
        // Cleared before the views go, so the destroyed handler set in connectCefViewSignals finds
        // nothing to report.
        mCefView = nullptr;
        if (isAllBrowserClosed()) {
            e->accept();
            closeFinish(e);
        } else {
            // Refused for now: the window is only hidden and lives on to receive the views'
            // reports.
            e->ignore();
            CloseAllCefView();
            sweepViewsWithoutBrowser();
            hide();
            closeTail();
        }
        return;
    }

    if (isAllBrowserClosed()) {
        mWindowWantClose = true;
        _destroyDialogNotice();
        _destoryEyeProtectionBackground();
        reportLog::appLog(QStringLiteral("close when browser_destroyed_"));
        flushLog();
        e->accept();
        closeFinish(e);
        return;
    }

    if (isAllBrowserClosing()) {
        const qint64 now = closeClockNow();
        // The time is kept from the first attempt and not renewed by later ones. With a first
        // attempt at second 100, attempts up to 106 are ignored and one at 107 goes through,
        // because 7 is no longer below the limit.
        if (mFirstCloseAttempt == 0)
            mFirstCloseAttempt = now;
        if (now - mFirstCloseAttempt < CloseTimeoutSeconds) {
            reportLog::appLog(QStringLiteral("close ignore when browser_closing_"));
            flushLog();
            e->ignore();
            closeTail();
            return;
        }
        reportLog::appLog(QStringLiteral("close ignore when browser_closing_ but timeout, now close app"));
        flushLog();
        e->accept();
        // The views will not report their end any more: leave the class and end the loop, so that no process
        // stays behind without a window.
        if (mClassRoom)
            mClassRoom->slot_btnLeaveRoom_clicked();
        quitLoop();
        return;
    }

    DialogEnsureExist dialog(this);
    // Only the result 1 closes the window; any other refuses the event and lets the notices come
    // back.
    if (dialog.exec() == 1) {
        closeTail();
        // The page in class is told of the exit while mCefView still points to it; the normal
        // branch below clears that pointer.
        if (mCefView && mInClass) {
            reportLog::qos(QStringLiteral("RenderExitSignal"), QStringLiteral("inclassroom"));
            mCefView->RenderExitSignal();
        }
        mWindowWantClose = true;
        _destroyDialogNotice();
        _destoryEyeProtectionBackground();
        // Asked again because the dialog ran its own event loop, during which the views may have
        // begun to close.
        if (isAllBrowserClosing()) {
            CLocalLog::ShareInstance()->log(QStringLiteral("close ignore because browser is not exit!"));
            reportLog::appLog(QStringLiteral("close ignore because browser is not exit!"));
            flushLog();
            e->accept();
            // From here the last view's report ends the loop directly through DestoryWindowIfDone,
            // with no second close event.
            mQuitWhenAllClosed = true;
            DestoryWindowIfDone();
        } else {
            CLocalLog::ShareInstance()->log(QStringLiteral("--close normal"));
            reportLog::appLog(QStringLiteral("close normal"));
            flushLog();
            e->ignore();
            mCefView = nullptr;
            CloseAllCefView();
            sweepViewsWithoutBrowser();
            hide();
            // Frees the native window but not this object, which still has to hear from the
            // closing views.
            destroy(true, true);
        }
        return;
    }
    mDialogShowing = false;
    _updateDialogMvpNoticeStatus();
    e->ignore();
}

// Reached only when all views are closed, so DestoryWindowIfDone leaves the class and ends the
// loop within this call.
void MainWindow::closeFinish(QCloseEvent* e)
{
    Q_UNUSED(e);
    mQuitWhenAllClosed = true;
    DestoryWindowIfDone();
    closeTail();
}

// Can run more than once in one shutdown, for example after the confirmed dialog and again from
// closeFinish, so the calls made here must bear repetition.
void MainWindow::closeTail()
{
    if (mUpdateWndManager)
        mUpdateWndManager->uinit();
    MvpEntry::shared()->stop();
}

// Needs both conditions and is called from both sides, by the close event and by each view's
// report; whichever completes the pair leaves the class and ends the loop.
void MainWindow::DestoryWindowIfDone()
{
    if (!isAllBrowserClosed() || !mQuitWhenAllClosed)
        return;
    if (mClassRoom)
        mClassRoom->slot_btnLeaveRoom_clicked();
    quitLoop();
}

void MainWindow::sweepViewsWithoutBrowser()
{
    // A view closed before its browser came into being never hears a before-close: it ends here, on a later
    // pass of the loop, as if its browser had reported.
    const QList<CefView*> views = cefViews();
    for (CefView* view : views) {
        if (!view->IsBrowserClosed())
            continue;
        // By the time this runs the view may already have reported and been removed, so the
        // pointer is first looked up in the list and not followed before that.
        QMetaObject::invokeMethod(
            this,
            [this, view] {
                if (cefViews().contains(view))
                    OnBrowserOnBeforeClose(view);
            },
            Qt::QueuedConnection);
    }
}

void MainWindow::OnBrowserOnBeforeClose(CefView* view)
{
    reportLog::appLog(QStringLiteral("browser_destroyed_"));
    // A view that delCefView does not remove ends the handling here, so its report cannot trigger
    // a second shutdown.
    if (!delCefView(view))
        return;
    // Posts the second close of a normal shutdown. mQuitWhenAllClosed is still false at this
    // point, so the call below does nothing yet; the posted event sets the flag and finishes.
    if (mWindowWantClose && !mQuitWhenAllClosed && isAllBrowserClosed()) {
        reportLog::appLog(QStringLiteral("browser_destroyed and window_want_close!"));
        QMetaObject::invokeMethod(this, "close", Qt::QueuedConnection);
    }
    DestoryWindowIfDone();
}

// mCefView must already point to the view when this is called for the main page, or the two
// connections reserved for the main page are left out.
void MainWindow::connectCefViewSignals(CefView* view)
{
    if (!view)
        return;
    connect(view, &CefView::browserOnBeforeClose, this, &MainWindow::OnBrowserOnBeforeClose, Qt::QueuedConnection);
    if (view == mCefView) {
        // The page title is not shown.
        connect(
            view, &CefView::setWindowTitle, this, [](QString) {}, Qt::QueuedConnection);
        // Not queued, so the pointer is cleared while the view is going away. The object is down
        // to its QObject part by then, and only its address is compared.
        connect(view, &QObject::destroyed, this, [this](QObject* object) {
            if (mCefView && static_cast<QObject*>(mCefView) == object) {
                reportLog::qos(
                    QStringLiteral("app_ui_avoid_crash"), QStringLiteral("cef should be nullptr, but it isn't!"));
                mCefView = nullptr;
            }
        });
    }
    connect(view, &CefView::browserLoadEnd, this, &MainWindow::onBrowserLoadEnd, Qt::QueuedConnection);
    connect(view, &CefView::setFullscreen, this, &MainWindow::onBrowserFullscreen, Qt::QueuedConnection);
    // slot_cacheCookie is overloaded, so the variant taking a text and a number has to be picked
    // by hand.
    connect(view, &CefView::signal_LoginSuccess, MvpEntry::shared(),
        qOverload<QString, int>(&MvpEntry::slot_cacheCookie), Qt::QueuedConnection);
    connect(view, &CefView::signal_WebSetCookie, MvpEntry::shared(),
        qOverload<QString, int>(&MvpEntry::slot_cacheCookie), Qt::QueuedConnection);
    connect(view, &CefView::signal_SnapShot, this, &MainWindow::slot_SnapShot, Qt::QueuedConnection);
    connect(view, &CefView::signal_OpenUrl, this, &MainWindow::slot_OpenUrl, Qt::QueuedConnection);
    connect(view, &CefView::signal_MakeMarker, this, &MainWindow::slot_MakeMarker, Qt::QueuedConnection);
}

void MainWindow::disconnectCefViewSiganls(CefView* view)
{
    Q_UNUSED(view);
}

// A page that finishes loading while a mask is up was not there to be told when the mask appeared,
// so it is given the present state of both masks here.
void MainWindow::onBrowserLoadEnd(CefView* view)
{
    // The report is queued: the view may have been taken out meanwhile.
    if (!view || !cefViews().contains(view))
        return;
    if (mAlphaLayoutMask && mAlphaLayoutMask->isVisible())
        view->showBrowserAlphaLayoutMask(true);
    if (mFadeAlphaLayoutMask && mFadeAlphaLayoutMask->isVisible())
        view->showBrowserOpacityAlphaLayoutMask(mFadeAlphaLayoutMask->opacity());
}

// The caption goes with the frame in full screen and returns with it; on entering, the main page
// also gets the focus.
void MainWindow::onBrowserFullscreen(bool fullscreen)
{
    if (fullscreen) {
        ui->caption->hide();
        showFullScreen();
        if (mCefView)
            mCefView->setBrowserFocus();
    } else {
        ui->caption->show();
        showNormal();
    }
}
