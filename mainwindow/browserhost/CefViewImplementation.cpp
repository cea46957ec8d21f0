/*
 * Ties one browser and its native window to a view, from creation through closing to teardown. The
 * constructor starts the browser inside the window; the delegate slots then turn its events into
 * the view's signals or queued slot calls. Both close paths first enter the handler in the closing
 * table, so it stays alive after mHandler is reset, and OnBrowserBeforeClose later removes the
 * entry by browser id. That table and the list of given-up handlers share one mutex, because
 * closing starts on the view's side while the framework reports from its own threads.
 */
#include "CefViewImplementation.h"

#include "CefWindow.h"

#include <browla/CefSimplehandler.h>

#include <QCoreApplication>
#include <QDebug>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>

namespace {
// The bytes are copied into the QString, so a queued signal does not depend on the caller's
// buffer. Null gives a null string.
QString utf8(const char* s)
{
    return s ? QString::fromUtf8(s) : QString();
}

QString latin1(const char* s)
{
    return s ? QString::fromLatin1(s) : QString();
}
} // namespace

CefView::Implementation::Implementation(const QString& url, QWindow* parentWindow, CefView* view, const QRect& rect)
    : mView(view)
{
    // The order matters: the signal is connected before create() so that early resize events are
    // not missed, winId() then has a native window to name, and mWindow is stored before
    // CreateBrowser because OnBrowserCreated reads it.
    auto* window = new CefWindow(parentWindow);
    QObject::connect(window, &CefWindow::signalResize, view, &CefView::slotsResize, Qt::QueuedConnection);
    window->create();
    window->resize(rect.width(), rect.height());
    mWindow.store(window);
    mHandler = std::make_shared<CefSimplehandler>(this);
    mHandler->CreateBrowser(reinterpret_cast<void*>(window->winId()), rect.left(), rect.top(), rect.width(),
        rect.height(), url.toUtf8().constData());
}

CefView::Implementation::~Implementation()
{
    // No delegate call may reach this object once it is gone, whoever still holds a handler.
    QMap<std::shared_ptr<CefSimplehandler>, int> closing;
    std::vector<std::weak_ptr<CefSimplehandler>> givenUp;
    {
        // The tables are swapped out so that detaching runs without the lock; OnBrowserBeforeClose
        // takes the same non-recursive mutex.
        std::lock_guard<std::mutex> lock(mClosingLock);
        closing.swap(mClosing);
        givenUp.swap(mGivenUp);
    }
    if (mHandler)
        mHandler->DetachDelegate();
    for (auto it = closing.cbegin(); it != closing.cend(); ++it)
        it.key()->DetachDelegate();
    // These references are weak, so a handler that has already died is simply skipped.
    for (const std::weak_ptr<CefSimplehandler>& weak : givenUp) {
        if (std::shared_ptr<CefSimplehandler> handler = weak.lock())
            handler->DetachDelegate();
    }
    mHandler.reset();
}

bool CefView::Implementation::closingTableEmpty()
{
    // The answer is a snapshot: an entry can go as soon as the lock is released.
    std::lock_guard<std::mutex> lock(mClosingLock);
    return mClosing.isEmpty();
}

int CefView::Implementation::closingEntries()
{
    std::lock_guard<std::mutex> lock(mClosingLock);
    return mClosing.size();
}

// Needs a non-null mHandler. The strong reference in mClosing keeps the handler alive until its
// close is reported. An id of -1 means no browser yet, so nothing could match a table entry and
// only the weak reference is kept.
void CefView::Implementation::recordClosing()
{
    const int id = mHandler->GetCurrentBrowser();
    std::lock_guard<std::mutex> lock(mClosingLock);
    // A handler whose browser is still being created may yet report it: it must be detached with this object too.
    mGivenUp.push_back(mHandler);
    if (id != -1)
        mClosing[mHandler] = id;
}

void CefView::Implementation::destroyWindow()
{
    // The exchange hands the pointer to one caller only, so a repeated close does nothing here.
    // QWindow::destroy() frees the native window, not the CefWindow object.
    if (CefWindow* window = mWindow.exchange(nullptr))
        window->destroy();
}

void CefView::Implementation::closeBrowsers(bool force)
{
    if (CefWindow* window = mWindow.load())
        window->hide();
    if (mHandler) {
        // Recorded before the close request, so that a close report arriving during the call
        // already finds its entry.
        recordClosing();
        mHandler->CloseAllBrowsers(force);
        mHandler.reset();
    }
    destroyWindow();
}

void CefView::Implementation::closeBrowserSiangl()
{
    if (!mHandler)
        return;
    recordClosing();
    if (CefWindow* window = mWindow.load())
        window->hide();
    // The lambda's own reference keeps the handler alive for the deferred call, although mHandler
    // is cleared at once. The view may be deleted before that turn, hence the QPointer. The window
    // is hidden now but destroyed only after the close request.
    std::shared_ptr<CefSimplehandler> handler = mHandler;
    QPointer<CefView> view(mView);
    QTimer::singleShot(0, [handler, view] {
        handler->CloseBrowserSignal();
        if (view && view->implementation())
            view->implementation()->destroyWindow();
    });
    mHandler.reset();
}

void CefView::Implementation::OnBrowserCreated()
{
    emit mView->browserCreated(mView);
    // Raises the window's resize signal by hand, which reaches slotsResize through the queued
    // connection and fits the new browser. The window is null here if the view was closed
    // meanwhile.
    if (CefWindow* window = mWindow.load())
        emit window->signalResize();
}

void CefView::Implementation::OnBrowserBeforeClose(int browserId)
{
    // Move the entry's reference out under the lock and let it go on the GUI thread, never here.
    std::shared_ptr<CefSimplehandler> released;
    {
        std::lock_guard<std::mutex> lock(mClosingLock);
        // With entries A:3 and B:5, id 5 removes B and leaves A. An unknown id changes nothing,
        // yet the view's signal below is still emitted.
        for (auto it = mClosing.begin(); it != mClosing.end(); ++it) {
            if (it.value() == browserId) {
                released = it.key();
                mClosing.erase(it);
                break;
            }
        }
    }
    emit mView->browserOnBeforeClose(mView);
    if (released) {
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app, [released]() mutable { released.reset(); }, Qt::QueuedConnection);
    }
}

void CefView::Implementation::OnBrowserLoadEnd(const char* url)
{
    const QString u = utf8(url);
    emit mView->browserLoadEnd(mView);
    qDebug() << "---" << u;
    // A substring match ignoring case: "ABOUT:BLANK#x" counts as empty, and so does a longer URL
    // that contains the text.
    if (u.contains(QLatin1String("about:blank"), Qt::CaseInsensitive))
        emit mView->signal_browserNavigatedToEmptyUrl();
}

void CefView::Implementation::OnBrowserLoadError(int, const char* url)
{
    // The slot is found by name at run time, so renaming it in the view breaks this call without a
    // compile error.
    QMetaObject::invokeMethod(mView, "slot_browserShowLoadError", Qt::QueuedConnection, Q_ARG(QString, utf8(url)));
    emit mView->signal_networkError();
    qDebug() << "---------OnBrowserLoadError";
}

void CefView::Implementation::OnBrowserRenderCrashed(const char* url)
{
    QMetaObject::invokeMethod(mView, "slot_browserRenderCrashed", Qt::QueuedConnection, Q_ARG(QString, utf8(url)));
}

void CefView::Implementation::OnBrowserTitleChange(int, const char* title)
{
    emit mView->setWindowTitle(utf8(title));
}

void CefView::Implementation::OnBrowserFullscreen(bool fullscreen)
{
    emit mView->setFullscreen(fullscreen);
}

void CefView::Implementation::OnDCWContainerReady()
{
    emit mView->signal_DCWContainerReady(mView);
}

void CefView::Implementation::OnDBContainerCMDToOrvale(int, const char* command)
{
    emit mView->signal_DBContainerCMDToOrvale(utf8(command));
}

void CefView::Implementation::OnBZDCWContainerReady()
{
    emit mView->signal_BZDCWContainerReady();
}

void CefView::Implementation::OnBZDCWLoadReady()
{
    emit mView->signal_BZDCWLoadReady();
}

void CefView::Implementation::OnBZDCWLoadError()
{
    emit mView->signal_BZDCWLoadError();
}

void CefView::Implementation::OnBZContainerCMDToOrvale(int, const char* data)
{
    emit mView->signal_BZContainerCMDToOrvale(utf8(data));
}

void CefView::Implementation::onMsgLoginSuccess(const char* url)
{
    const QString u = latin1(url);
    qDebug() << "onMsgLoginSuccess " << u;
    emit mView->signal_LoginSuccess(u, 0);
}

void CefView::Implementation::OnWebSetCookie(const char*, const char*, const char* url)
{
    emit mView->signal_WebSetCookie(latin1(url), 2);
}

void CefView::Implementation::OnSnapShot()
{
    emit mView->signal_SnapShot();
}

void CefView::Implementation::OnOpenUrl(const char* url)
{
    emit mView->signal_OpenUrl(utf8(url));
}

void CefView::Implementation::OnMakeMarker()
{
    emit mView->signal_MakeMarker();
}
