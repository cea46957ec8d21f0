/*
 * Embeds a native browser window in a QWidget and stacks it with a crash page and a network error
 * page. mImpl holds the window and the handler; most public methods just forward to the handler
 * and do nothing, or return a default, while it is null. The load-error and crash slots store the
 * failed url on their page and bring that page to the front, and its reload signal leads through
 * reloadFromPage() to the main window. An event filter on the top-level window tells the handler
 * about moves and resizes, and changeEvent() moves that filter when the view is reparented.
 */
#include "CefView.h"

#include "CefTopLevelWidgetBase.h"
#include "CefViewImplementation.h"
#include "CefWindow.h"
#include "ClassroomCrashWidget.h"
#include "NetworkErrorWidget.h"
#include "Util.h"
#include "reportLog.h"

#include <browla/CefSimplehandler.h>

#include <QDebug>
#include <QEvent>
#include <QGridLayout>
#include <QStackedWidget>

namespace {
const char kViewStyle[] = "background-color:#433798;";

int registerTypes()
{
    // Lets CefView* travel as an argument in queued signal connections.
    qRegisterMetaType<CefView*>("CefView*");
    return 0;
}

QString hexAddress(const void* p)
{
    return QStringLiteral("0x%1").arg(
        QString::number(static_cast<quint32>(reinterpret_cast<quintptr>(p)), 16).toUpper());
}
} // namespace

CefView::CefView(const QString& url, const QRect& rect, QWidget* parent)
    : QWidget(parent)
{
    // Initialising a static local runs the registration once, with the first view created.
    static const int registered = registerTypes();
    Q_UNUSED(registered)
    if (QWidget* top = window())
        top->installEventFilter(this);
    setStyleSheet(QLatin1String(kViewStyle));

    QWidget* mainWindow = Util_GetMainWindow();
    // Null when there is no main window or it has no native window yet; Implementation is then
    // given a null parent window.
    QWindow* parentWindow = mainWindow ? mainWindow->windowHandle() : nullptr;
    mImpl = new Implementation(url, parentWindow, this, rect);

    auto* layout = new QGridLayout();
    layout->setContentsMargins(0, 0, 0, 0);
    // The container widget takes ownership of the window and lets it sit in a layout like an
    // ordinary widget.
    mContainer = QWidget::createWindowContainer(mImpl->window(), this);
    mContainer->setStyleSheet(QLatin1String(kViewStyle));

    mStack = new QStackedWidget(this);
    mCrashPage = new ClassroomCrashWidget(this);
    mErrorPage = new NetworkErrorWidget(this);
    // The page itself is passed on, because the url to reload is stored on it as a property.
    connect(mCrashPage, &ClassroomCrashWidget::signal_reloadUrl, this, [this] { reloadFromPage(mCrashPage); });
    connect(mErrorPage, &NetworkErrorWidget::signal_reloadUrl, this, [this] { reloadFromPage(mErrorPage); });

    mStack->addWidget(mContainer);
    mStack->addWidget(mCrashPage);
    mStack->addWidget(mErrorPage);
    mStack->setCurrentWidget(mContainer);
    layout->addWidget(mStack);
    setLayout(layout);
}

CefView::~CefView()
{
    // First, so that no framework thread is inside a delegate slot of this view while it is torn down.
    delete mImpl;
    mImpl = nullptr;
}

CefWindow* CefView::cefWindow() const
{
    return mImpl ? mImpl->window() : nullptr;
}

// Returns 0 without a handler, so a caller cannot tell that case from a handler result of 0. The
// UTF-8 name lives only until the call returns.
int CefView::V8HandlerExecute(const QString& name, std::vector<std::string> args)
{
    if (!mImpl || !mImpl->handler())
        return 0;
    reportLog::appLog(QStringLiteral("call v8execute:%1 cmd:%2").arg(hexAddress(this), name));
    return mImpl->handler()->V8HandlerExecute(name.toUtf8().constData(), std::move(args));
}

int CefView::V8HandlerExecute(const QString& name, const char* data, int a, int b, int c, int d, int e)
{
    if (!mImpl || !mImpl->handler())
        return 0;
    reportLog::appLog(QStringLiteral("call v8execute:%1 cmd:%2").arg(hexAddress(this), name));
    return mImpl->handler()->V8HandlerExecute(name.toUtf8().constData(), data, a, b, c, d, e);
}

void CefView::navigateToUrl(const QString& url)
{
    if (mImpl && mImpl->handler())
        mImpl->handler()->LoadURL(url.toUtf8().constData());
}

void CefView::browserGoBack()
{
    if (mImpl && mImpl->handler())
        mImpl->handler()->Back();
}

void CefView::browserGoForward()
{
    if (mImpl && mImpl->handler())
        mImpl->handler()->Forward();
}

void CefView::browserReload()
{
    if (mImpl && mImpl->handler())
        mImpl->handler()->Reload();
}

QString CefView::browserCurrentUrl()
{
    if (!mImpl || !mImpl->handler())
        return QString();
    // Zero-filled, so the result is an empty string if the handler writes nothing; the size passed
    // along limits the url to this buffer.
    char buffer[1024] = {};
    mImpl->handler()->currentUrl(buffer, sizeof(buffer));
    return QString::fromUtf8(buffer);
}

void CefView::clearCache()
{
    if (mImpl && mImpl->handler())
        mImpl->handler()->ClearCache();
}

void CefView::setBrowserFocus()
{
    if (mImpl && mImpl->handler())
        mImpl->handler()->setBrowserFocus();
}

void CefView::RenderExitSignal()
{
    if (mImpl && mImpl->handler())
        mImpl->handler()->RenderExitSignal();
}

void CefView::closeBrowserSiangl()
{
    if (mImpl)
        mImpl->closeBrowserSiangl();
}

void CefView::closeBrowsers(bool force)
{
    if (mImpl)
        mImpl->closeBrowsers(force);
}

// Stricter than IsBrowserClosing(): the handler must be gone and the closing table empty, the same
// condition under which CefTopLevelWidgetBase::delCefView() lets a view go.
bool CefView::IsBrowserClosed()
{
    if (!mImpl)
        return true;
    return !mImpl->handler() && mImpl->closingTableEmpty();
}

bool CefView::IsBrowserClosing()
{
    // With no handler there is nothing left to wait for, so the view counts as closing.
    if (!mImpl || !mImpl->handler())
        return true;
    return mImpl->handler()->IsBrowserClosing();
}

void CefView::showBrowserAlphaLayoutMask(bool show)
{
    if (!mImpl || !mImpl->handler())
        return;
    const int id = mImpl->handler()->GetCurrentBrowser();
    // With -1 there is no browser to run the script in, so the request is dropped and not repeated
    // later.
    if (id == -1)
        return;
    // The show script tests its variable before creating the div, so a repeated show adds no
    // second mask. The test can come first because var is hoisted: the name exists as undefined
    // throughout the script.
    const QString script = show
        ? QStringLiteral("if (layoutMask === undefined || layoutMask === null ) {var layoutMask = "
                         "document.createElement(\"div\");document.body.appendChild(layoutMask);layoutMask.style = "
                         "\"width:100%;height:100%;background:black;position:fixed;left:0px;top:0px;z-index:9999;"
                         "opacity:0.7\";}")
        : QStringLiteral("if (layoutMask !== undefined && layoutMask !== null){document.body.removeChild(layoutMask);"
                         "layoutMask = null;}");
    mImpl->handler()->ExecuteJavaScript(id, script.toUtf8().toStdString());
}

void CefView::showBrowserOpacityAlphaLayoutMask(double opacity)
{
    if (!mImpl || !mImpl->handler())
        return;
    const int id = mImpl->handler()->GetCurrentBrowser();
    if (id == -1)
        return;
    QString script;
    // Zero opacity removes the mask instead of leaving an invisible div that would still cover the
    // page and catch clicks. The tolerant comparison spares an exact test on a double.
    if (Util_IsEqual(opacity, 0.0)) {
        script = QStringLiteral("if (layoutMaskOpacity !== undefined && layoutMaskOpacity !== null)"
                                "{document.body.removeChild(layoutMaskOpacity);layoutMaskOpacity = null;}");
    } else {
        // The style is assigned outside the if, so a repeated call changes the opacity of the
        // existing div. The value is halved: 1.0 gives 0.5 and 0.8 gives 0.4, so the page is never
        // blacked out for inputs up to 1. This mask has its own variable, apart from the one in
        // showBrowserAlphaLayoutMask().
        script = QStringLiteral("if (layoutMaskOpacity === undefined || layoutMaskOpacity === null ) {var "
                                "layoutMaskOpacity = document.createElement(\"div\");document.body.appendChild("
                                "layoutMaskOpacity);}layoutMaskOpacity.style = \"width:100%;height:100%;background:"
                                "black;position:fixed;left:0px;top:0px;z-index:9999;opacity:%1\";")
                     .arg(QString::number(opacity * 0.5, 'g', QLocale::FloatingPointShortest));
    }
    mImpl->handler()->ExecuteJavaScript(id, script.toUtf8().toStdString());
}

void CefView::slotsResize()
{
    if (!mImpl || !mImpl->handler())
        return;
    CefWindow* window = mImpl->window();
    if (!window)
        return;
    const double ratio = Util_getWidgetScreenDevicePixelRatioDPI(this);
    const QRect g = window->geometry();
    // The browser fills its host window, so the origin is 0, 0 and only the size comes from the
    // geometry; the screen ratio is handed over separately, not multiplied in here.
    mImpl->handler()->reposCefBrowser(0, 0, g.width(), g.height(), static_cast<float>(ratio));
}

void CefView::slot_browserShowLoadError(QString url)
{
    // reloadFromPage() reads this property by the same name, so the two strings must stay equal.
    mErrorPage->setProperty("url", url);
    mStack->setCurrentWidget(mErrorPage);
    qDebug() << "---------slot_browserShowLoadError";
}

void CefView::slot_browserRenderCrashed(QString url)
{
    qDebug() << "--------slot_browserRenderCrashed";
    mCrashPage->setProperty("url", url);
    mStack->setCurrentWidget(mCrashPage);
}

void CefView::reloadFromPage(QWidget* page)
{
    // The main window's signal_browserOnNewTab, emitted by name.
    QWidget* mainWindow = Util_GetMainWindow();
    if (!mainWindow)
        return;
    const QString url = page->property("url").toString();
    // The lookup is by name at run time, so renaming the signal or changing its QString parameter
    // still compiles but makes the call fail. The direct connection runs the receivers before this
    // returns.
    QMetaObject::invokeMethod(mainWindow, "signal_browserOnNewTab", Qt::DirectConnection, Q_ARG(QString, url));
}

bool CefView::eventFilter(QObject* watched, QEvent* event)
{
    // window() is compared as well, so only the current top-level window counts, not some other
    // object this view may filter.
    if (watched == window() && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        if (mImpl && mImpl->handler())
            mImpl->handler()->notifyMoveOrResizeStarted();
    }
    // The event is only observed; passing it to the base class lets the window handle it as usual.
    return QWidget::eventFilter(watched, event);
}

void CefView::changeEvent(QEvent* event)
{
    // Sent before the parent changes, so window() still names the old top-level window; the later
    // ParentChange finds the new one. Without this pair the filter would stay on the old window.
    if (event->type() == QEvent::ParentAboutToChange) {
        if (QWidget* top = window())
            top->removeEventFilter(this);
    } else if (event->type() == QEvent::ParentChange) {
        if (QWidget* top = window())
            top->installEventFilter(this);
    }
    QWidget::changeEvent(event);
}
