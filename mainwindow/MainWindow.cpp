/*
 * Builds the top-level window and swaps the pages of one stacked widget. The constructor sets up
 * the form, sizes the window and creates the browser page; later changes of page go through
 * slot_swtichToSubView, which removes the frames the new page does not need. The member pointers
 * are the shared state: null means the page does not exist, so handlers test them before use.
 * Class-entry signals arrive through queued connections, so pages change only after the emitter
 * has returned. A repeating timer measures the system load and hands the text to the browser page.
 */
#include "MainWindow.h"

#include "AlphaLayoutMaskWidget.h"
#include "AppGlobals.h"
#include "CUpdateWndManager.h"
#include "CefView.h"
#include "ClassRoom.h"
#include "ClassroomUiResources.h"
#include "DialogBeginnerGuide.h"
#include "DialogEnsureClearCache.h"
#include "DialogUrgentMode.h"
#include "EyeProtectionBackground.h"
#include "FrameEnteringNARoom.h"
#include "FrameNARoomCrashed.h"
#include "MainWindowResources.h"
#include "MvpEntry.h"
#include "OrvaleCoreNotifier.h"
#include "Ui_MainWindow.h"
#include "Util.h"
#include "WindowHandler.h"
#include "reportLog.h"

#include <browla/BrowlaApi.h>

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPaintEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <QWindowStateChangeEvent>

#include <map>

// The order of the steps matters. The form comes before the window handler, which is given its
// widgets, and the handler before anything that can paint, because paintEvent calls it
// unconditionally. The window gets its size before initViews, because the browser view's rectangle
// is computed from it.
MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
{
    // Registered first and cleared at the end of the destructor. Until the form is created ui is
    // null, so nothing reached through this registration may touch the form's widgets yet.
    Util_SetMainWindow(this);
    MainWindowResources::init();
    ClassroomUiResources::init();

    ui = new Ui::MainWindow;
    ui->setupUi(this);
    setAttribute(Qt::WA_NoSystemBackground, false);
    setAttribute(Qt::WA_NativeWindow);
    setWindowFlags(windowFlags() | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
        | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowFullscreenButtonHint);

    ui->rootLayout->setContentsMargins(0, 0, 0, 0);
    ui->lblCaption->hide();
    ui->captionSpacer->changeSize(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum);

    mWindowHandler = new WindowHandler(this, ui->rootLayout, ui->hFrameCaption, ui->macSysBtns, ui->winSysBtns, true);
    mWindowHandler->setWindowFramelessFlags(WindowHandler::Resizable, true);

    connect(mWindowHandler, &WindowHandler::fullSrceenClicked, this, [this] {
        reportLog::localUIClicked(QStringLiteral("app_click_fullscreen"));
        showFullScreen();
    });
    connect(mWindowHandler, &WindowHandler::maxClicked, this, [this] {
        reportLog::localUIClicked(QStringLiteral("app_click_max"));
        showMaximized();
    });
    connect(mWindowHandler, &WindowHandler::minClicked, this, [this] {
        reportLog::localUIClicked(QStringLiteral("app_click_min"));
        showMinimized();
        _updateDialogMvpNoticeStatus();
    });
    connect(mWindowHandler, &WindowHandler::restoreClicked, this, [this] {
        reportLog::localUIClicked(QStringLiteral("app_click_restore"));
        showNormal();
    });
    connect(mWindowHandler, &WindowHandler::closeClicked, this, [this] {
        reportLog::localUIClicked(QStringLiteral("app_click_close"));
        if (mDialogNotice)
            mDialogNotice->hide();
        // Set before close(), which delivers the close event synchronously, so the flag is already
        // true while closeEvent runs.
        mDialogShowing = true;
        close();
    });

    connectOwnSignals();

    // Creates the native window now, so that initWindowMinSize can find the screen through
    // windowHandle().
    create(0, true, true);
    initWindowSize();
    initViews();

    setWindowTitle(QStringLiteral("BRENZOEdvora"));
    ui->lblCaption->setText(QStringLiteral("BRENZOEdvora"));
    setWindowIcon(QIcon(QStringLiteral(":/icon/lumovenxo")));
    installEventFilter(this);

    // Runs on the first pass of the event loop, after construction. Until then mUpdateWndManager
    // is null, which is why slot_update tests it.
    QTimer::singleShot(0, this, [this] {
        mUpdateWndManager = new CUpdateWndManager(this);
        mUpdateWndManager->init();
        mUpdateWndManager->checkUpdate(false);
    });

    ui->btn_mvp_enter->hide();
    ui->btn_mvp_enter->setEnabled(false);
    initMvpEntry();

    // The caption's settings and eye-protection buttons stay hidden; their clicks open the panel and the offers.
    initEyeProtection();
    ui->btn_setting->hide();
    connect(ui->btn_setting, &QPushButton::clicked, this, &MainWindow::openSettingPanel);

    mSystemInfoTimer = new QTimer(this);
    // Every 5000 ms; LUMO_SYSTEM_INFO_MS (milliseconds, > 0) replaces the interval, for tests.
    const int systemInfoMs = qEnvironmentVariableIntValue("LUMO_SYSTEM_INFO_MS");
    // An unset, non-numeric, zero or negative value falls back: unset reads as 0 and gives 5000,
    // while "250" gives 250.
    mSystemInfoTimer->setInterval(systemInfoMs > 0 ? systemInfoMs : 5000);
    connect(mSystemInfoTimer, &QTimer::timeout, this, &MainWindow::onSystemInfoTimer);
    mSystemInfoTimer->start();
}

MainWindow::~MainWindow()
{
    // The tint is a top-level window of its own.
    delete mEyeProtectionBackground;
    mEyeProtectionBackground = nullptr;
    // Children outlive this part of the window: their signals must not reach it any more.
    const QList<CefView*> views = cefViews();
    for (CefView* view : views)
        disconnect(view, nullptr, this, nullptr);
    // The keys are untyped addresses cast back to QObject, so they must have been stored as
    // QObject addresses, and a dialog must leave the hash before it is destroyed.
    for (auto it = mAlphaLayoutMaskDialogs.cbegin(); it != mAlphaLayoutMaskDialogs.cend(); ++it)
        disconnect(static_cast<QObject*>(it.key()), nullptr, this, nullptr);
    for (auto it = mFadeAlphaLayoutMaskDialogs.cbegin(); it != mFadeAlphaLayoutMaskDialogs.cend(); ++it)
        disconnect(static_cast<QObject*>(it.key()), nullptr, this, nullptr);
    if (mEnteringClassView)
        disconnect(mEnteringClassView, nullptr, this, nullptr);
    if (mNACrashedView)
        disconnect(mNACrashedView, nullptr, this, nullptr);
    if (mClassRoom)
        disconnect(mClassRoom, nullptr, this, nullptr);
    // Frees only the form's table of pointers. The widgets are children of the window and go with
    // the base class destructor, after this body.
    delete ui;
    ui = nullptr;
    Util_SetMainWindow(nullptr);
}

// Queued connections make the handlers run from the event loop with copies of the arguments, so a
// page that emits is no longer on the call stack when the handler swaps pages.
void MainWindow::connectOwnSignals()
{
    connect(this, &MainWindow::signal_browserOnNewTab, this, &MainWindow::slot_browserOnNewTab, Qt::QueuedConnection);
    // The slot takes five arguments; the lambda drops the signal's last two, parentId and token.
    connect(
        this, &MainWindow::signal_ShowWebClassUI, this,
        [this](QString url, QString type, QString classID, QString studentID, QString authorization, QString, QString) {
            slot_ShowWebClassUI(url, type, classID, studentID, authorization);
        },
        Qt::QueuedConnection);
    connect(
        this, &MainWindow::signal_ShowNAClassUI, this,
        [this](QString type, QString classID, QString studentID, QString authorization, QString, QString) {
            slot_ShowNAClassUI(type, classID, studentID, authorization);
        },
        Qt::QueuedConnection);
    // The emergency entry's steps on these signals (reset on exitClass, in-class state on the other three)
    // arrive with the emergency entry on the main window.

    // The engine cannot see this class: its notifier carries the core-destroyed notice, re-emitted here.
    connect(OrvaleCoreNotifier::instance(), &OrvaleCoreNotifier::signal_naClassCoreDestorySuccess, this,
        &MainWindow::signal_naClassCoreDestorySuccess);
}

// QWidget::show is not virtual, so this version runs only when called on a MainWindow. A call
// through a QWidget pointer, or showNormal and its like, skips the steps below.
void MainWindow::show()
{
    QWidget::show();
    // The QWindow is the context object, so the connection ends with it. Moving to another screen
    // recomputes the minimum size for that screen.
    if (QWindow* window = windowHandle())
        connect(
            window, &QWindow::screenChanged, window, [this](QScreen*) { initWindowMinSize(); }, Qt::DirectConnection);
    // The guide and the tips that are due come with the window.
    showEyeProtectionDialogs(true);
}

void MainWindow::initWindowSize()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    // With no screen the window takes a fixed 1004 x 631 area at the origin.
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1004, 631);
    initWindowMinSize();
    setGeometry(available);
}

void MainWindow::initWindowMinSize()
{
    QWindow* window = getWidget()->windowHandle();
    QScreen* screen = window ? window->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // The minimum never exceeds the available area, or the window could not fit on a small screen:
    // 1366 x 728 gives 800 x 600, while 640 x 480 gives 640 x 480.
    setMinimumSize(qMin(available.width(), 800), qMin(available.height(), 600));
}

void MainWindow::setWindowPos(QRect rect)
{
    setGeometry(rect);
}

void MainWindow::initViews()
{
    setWidgetBackgroundImage(ui->btnPrew, QStringLiteral("btn_prew_n"), QStringLiteral("btn_prew_h"),
        QStringLiteral("btn_prew_s"), QString(), QString());
    setWidgetBackgroundImage(ui->btnNext, QStringLiteral("btn_next_n"), QStringLiteral("btn_next_h"),
        QStringLiteral("btn_next_s"), QString(), QString());
    setWidgetBackgroundImage(ui->btnRefresh, QStringLiteral("btn_refresh_n"), QStringLiteral("btn_refresh_h"),
        QStringLiteral("btn_refresh_s"), QString(), QString());
    connect(ui->btnPrew, &QPushButton::clicked, this, &MainWindow::slot_btnPrewClick);
    connect(ui->btnNext, &QPushButton::clicked, this, &MainWindow::slot_btnNextClick);
    connect(ui->btnRefresh, &QPushButton::clicked, this, &MainWindow::slot_btnRefreshClick);

    // The empty address selects the engine's default page.
    _createSubView_CefView(QString());
    slot_swtichToSubView(SubView_CefView);
    initSystemMenu();

    mAlphaLayoutMask = new AlphaLayoutMaskWidget(this);
    mAlphaLayoutMask->hide();
    mFadeAlphaLayoutMask = new AlphaLayoutMaskWidget(this);
    mFadeAlphaLayoutMask->hide();

    connect(ui->pushButtonClearCache, &QPushButton::clicked, this, &MainWindow::onClearCacheClicked);
}

void MainWindow::initSystemMenu()
{
    // The macOS application menu becomes a window-level action with the same effect: a quit that asks nothing.
    auto* menuBar = new QMenuBar(nullptr);
    menuBar->setNativeMenuBar(true);
    QMenu* menu = menuBar->addMenu(QStringLiteral("app"));
    auto* quit = new QAction(QStringLiteral("Quit"), this);
    menu->addAction(quit);
    quit->setObjectName(QStringLiteral("actionQuit"));
    quit->setShortcut(QKeySequence::Quit);
    quit->setShortcutContext(Qt::WindowShortcut);
    quit->setMenuRole(QAction::QuitRole);
    // The menu bar is not a child of this window, so the action is also added to the window
    // itself; a window-level shortcut works through a widget of the active window.
    addAction(quit);
    // The menu bar has no parent to delete it, so its life is tied to the window here.
    connect(this, &QObject::destroyed, menuBar, &QObject::deleteLater);
    connect(quit, &QAction::triggered, this, [this] {
        // Must precede close(), whose close event is handled before the call returns.
        g_IsAppWillBeForceTerminated = true;
        close();
    });
}

void MainWindow::onClearCacheClicked()
{
    DialogEnsureClearCache dialog(this);
    if (mDialogNotice)
        mDialogNotice->hide();
    mDialogShowing = true;
    // The closing is put off twice: the queued connection waits until the accepted signal has been
    // emitted, and the zero timer starts the closing from a later pass of the event loop.
    connect(
        &dialog, &QDialog::accepted, this,
        [] {
            QTimer::singleShot(0, [] {
                // Both flags are set before the windows are closed, because closeAllWindows
                // delivers the close events at once.
                g_exitForClearCache = true;
                g_IsAppWillBeForceTerminated = true;
                QApplication::closeAllWindows();
            });
        },
        Qt::QueuedConnection);
    dialog.centerWindow();
    dialog.exec();
    // Reached on acceptance and on refusal alike. The flag is lowered first, so the notice's
    // status is updated with no dialog marked as showing.
    mDialogShowing = false;
    _updateDialogMvpNoticeStatus();
}

QStackedWidget* MainWindow::subViewStack() const
{
    return ui->subViewStackedWidget;
}

QWidget* MainWindow::getWidget()
{
    return this;
}

void MainWindow::slot_swtichToSubView(int type, QString classID)
{
    Q_UNUSED(classID);
    slot_swtichToSubView(type);
}

// The map starts with a removal step for each page except the browser, and the chosen case
// replaces or erases steps. Type 0 removes all three; type 1 removes the crash frame, keeps the
// classroom and creates or reuses the entering frame; type 2 removes both frames and keeps the
// classroom. An unknown type also removes all three. The browser page is never removed here.
void MainWindow::slot_swtichToSubView(int type)
{
    reportLog::slotHit(QStringLiteral("signal_switchSubView : %1").arg(type));
    std::map<int, std::function<void()>> steps { { SubView_EnteringClass, [this] { _destorySubView_EnteringClass(); } },
        { SubView_NaClass, [this] { _destorySubView_NaClass(); } },
        { SubView_NACrashed, [this] { _destorySubView_NACrashed(); } } };
    QStackedWidget* stack = ui->subViewStackedWidget;
    switch (type) {
    case SubView_CefView:
        if (mCefView)
            stack->setCurrentWidget(mCefView);
        break;
    case SubView_EnteringClass:
        // Already on this page: returning here skips every step, including the removal of other
        // pages.
        if (mEnteringClassView && stack->currentWidget() == mEnteringClassView) {
            reportLog::appLog(QStringLiteral("signal_switchSubView ignore! : %1").arg(type));
            return;
        }
        steps[SubView_EnteringClass] = [this] { _createSubView_EnteringClass(); };
        // The classroom survives while the entering frame is in front of it.
        steps.erase(SubView_NaClass);
        break;
    case SubView_NaClass:
        steps.erase(SubView_NaClass);
        // Only brings forward an existing classroom; creating one is the job of
        // _createSubView_NaClass. With none, the two frames are still removed.
        if (mClassRoom)
            stack->setCurrentWidget(mClassRoom);
        break;
    case SubView_NACrashed:
        if (mNACrashedView && stack->currentWidget() == mNACrashedView) {
            reportLog::appLog(QStringLiteral("signal_switchSubView ignore! : %1").arg(type));
            return;
        }
        steps[SubView_NACrashed] = [this] { _createSubView_NACrashed(); };
        break;
    default:
        break;
    }
    // std::map iterates in ascending key order, so for type 3 the entering frame and the classroom
    // are removed before the crash frame is created.
    for (auto& step : steps)
        step.second();
    stack->update();
}

// Replaces any existing browser page. If the engine gives no default address, the view is created
// with an empty one.
void MainWindow::_createSubView_CefView(QString url)
{
    _destorySubView_CefView();
    if (url.isEmpty()) {
        char buffer[1024] = {};
        if (Browla_GetBrowserDefaulURL(buffer, sizeof(buffer)))
            url = QString::fromUtf8(buffer);
    }
    const int captionHeight = ui->caption->height();
    // The caption's height is taken off: a 1280 x 720 window with a 40-pixel caption gives a 1280
    // x 680 view.
    const QRect rect(0, 0, width(), height() - captionHeight);
    // This call has to set mCefView, which the removal above left null and the next lines put into
    // the stack.
    createCefView(ui->subViewStackedWidget, url, rect, mCefView);
    ui->subViewStackedWidget->addWidget(mCefView);
    ui->subViewStackedWidget->setCurrentWidget(mCefView);
    // The log shows the low 32 bits of the pointer in hex, so 0x7FFE12345678 appears as
    // 0x12345678. Characters of the address outside Latin-1 are lost in the log only.
    reportLog::qos(QStringLiteral("app_ui_maincef"),
        QStringLiteral("new: 0x%1 url=%2")
            .arg(QString::number(quintptr(mCefView) & 0xFFFFFFFFu, 16).toUpper(), QString::fromLatin1(url.toLatin1())));
}

void MainWindow::_destorySubView_CefView()
{
    if (!mCefView)
        return;
    reportLog::qos(QStringLiteral("app_ui_maincef"),
        QStringLiteral("destory: 0x%1").arg(QString::number(quintptr(mCefView) & 0xFFFFFFFFu, 16).toUpper()));
    CefView* view = mCefView;
    // Cleared before the teardown, so that a handler running meanwhile finds no browser view
    // instead of one that is closing.
    mCefView = nullptr;
    view->hide();
    ui->subViewStackedWidget->removeWidget(view);
    // Takes the view out of the window's ownership, so the window's destructor will not delete it.
    // It is not deleted in this method either.
    view->setParent(nullptr);
    view->closeBrowserSiangl();
    sweepViewsWithoutBrowser();
}

// Always builds a new classroom. With show false it is added to the stack but stays hidden and is
// not made current, so it can be brought forward later by slot_swtichToSubView.
void MainWindow::_createSubView_NaClass(bool show)
{
    _destorySubView_NaClass();
    reportLog::appLog(QStringLiteral("create naClass"));
    mClassRoom = new ClassRoom(this);
    mClassRoom->hide();
    ui->subViewStackedWidget->addWidget(mClassRoom);
    if (show) {
        mClassRoom->show();
        ui->subViewStackedWidget->setCurrentWidget(mClassRoom);
    }
}

void MainWindow::_destorySubView_NaClass()
{
    if (!mClassRoom)
        return;
    reportLog::appLog(QStringLiteral("delete naClass"));
    // removeWidget neither deletes nor unparents the page, hence the hide and deleteLater.
    // Deferred deletion lets a call that began in the page itself unwind, and the cleared pointer
    // allows a new page to be made at once.
    ui->subViewStackedWidget->removeWidget(mClassRoom);
    mClassRoom->hide();
    mClassRoom->deleteLater();
    mClassRoom = nullptr;
}

// An existing frame is reused, so its exit signal is connected once per frame and never doubled.
void MainWindow::_createSubView_EnteringClass()
{
    if (!mEnteringClassView) {
        reportLog::appLog(QStringLiteral("create enterIng"));
        mEnteringClassView = new FrameEnteringNARoom(this);
        ui->subViewStackedWidget->addWidget(mEnteringClassView);
        connect(mEnteringClassView, &FrameEnteringNARoom::signal_exitNARoom, this,
            &MainWindow::slot_swtichUIForLeaveClassRoom, Qt::QueuedConnection);
    }
    ui->subViewStackedWidget->setCurrentWidget(mEnteringClassView);
}

void MainWindow::_destorySubView_EnteringClass()
{
    if (!mEnteringClassView)
        return;
    reportLog::appLog(QStringLiteral("delete enterIng"));
    ui->subViewStackedWidget->removeWidget(mEnteringClassView);
    mEnteringClassView->hide();
    mEnteringClassView->deleteLater();
    mEnteringClassView = nullptr;
}

// Unlike the entering frame, this one is rebuilt on each call, so its connections are made on a
// new object every time.
void MainWindow::_createSubView_NACrashed()
{
    _destorySubView_NACrashed();
    reportLog::appLog(QStringLiteral("create naCrashed"));
    mNACrashedView = new FrameNARoomCrashed(this);
    ui->subViewStackedWidget->addWidget(mNACrashedView);
    connect(mNACrashedView, &FrameNARoomCrashed::signal_reEnterNAClassRoom, this, &MainWindow::onReEnterNAClassRoom,
        Qt::QueuedConnection);
    connect(mNACrashedView, &FrameNARoomCrashed::signal_exitNARoom, this, &MainWindow::slot_swtichUIForLeaveClassRoom,
        Qt::QueuedConnection);
}

void MainWindow::_destorySubView_NACrashed()
{
    if (!mNACrashedView)
        return;
    reportLog::appLog(QStringLiteral("delete naCrashed"));
    ui->subViewStackedWidget->removeWidget(mNACrashedView);
    mNACrashedView->hide();
    mNACrashedView->deleteLater();
    mNACrashedView = nullptr;
}

void MainWindow::slot_btnPrewClick()
{
    if (mCefView)
        mCefView->browserGoBack();
}

void MainWindow::slot_btnNextClick()
{
    if (mCefView)
        mCefView->browserGoForward();
}

void MainWindow::slot_btnRefreshClick()
{
    if (mCefView)
        mCefView->browserReload();
}

void MainWindow::onSystemInfoTimer()
{
    // Measured before the view is tested, so the figures keep being refreshed even while there is
    // no browser page.
    const std::string report = mSystemInfo.GetSystemInfo();
    if (mCefView)
        mCefView->V8HandlerExecute(QStringLiteral("systemInfoCallBack"), std::vector<std::string> { report });
}

void MainWindow::slot_update()
{
    reportLog::localUIClicked(QStringLiteral("app_click_update"));
    // Passes true for a request by the user, where the check at start passes false.
    if (mUpdateWndManager)
        mUpdateWndManager->checkUpdate(true);
}

bool MainWindow::event(QEvent* e)
{
    // The base class runs first, so moveEvent and resizeEvent have finished before the floating
    // views are adjusted.
    const bool result = QMainWindow::event(e);
    constexpr int MacSizeChange = 177;
    if (e->type() == QEvent::Move || e->type() == QEvent::Resize || e->type() == MacSizeChange)
        slot_AdjustSubFloatViewPos();
    return result;
}

// The window filters its own events, so it sees a state change before its normal handler does.
// That branch does not consume the event, which goes on to the base class.
bool MainWindow::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == this && e->type() == QEvent::WindowStateChange) {
        _updateDialogMvpNoticeStatus();
        // The guide and the tips go with a minimised window and come back with it.
        const bool wasMinimized = static_cast<QWindowStateChangeEvent*>(e)->oldState() & Qt::WindowMinimized;
        // At this point isMinimized() gives the new state and oldState() the previous one. Normal
        // to minimised differs and hides the dialogs; maximised to normal is false on both sides
        // and changes nothing.
        if (isMinimized() != wasMinimized)
            showEyeProtectionDialogs(!isMinimized());
    }
    if (mBeginnerGuide && watched == mBeginnerGuide && e->type() == QEvent::MouseButtonPress) {
        // A click on the guide puts it away as the eye-protection button does.
        mBeginnerGuide->close();
        // The guide is no longer due, and returning true keeps the click from reaching it.
        mShowBeginnerGuide = false;
        return true;
    }
    return QMainWindow::eventFilter(watched, e);
}

void MainWindow::paintEvent(QPaintEvent* e)
{
    // The base class's painting is not called; the window handler draws the background instead.
    e->ignore();
    mWindowHandler->paintBackgroudStyleAsMainWindow(e);
}

void MainWindow::moveEvent(QMoveEvent* e)
{
    QMainWindow::moveEvent(e);
    // The notice follows moves only, while the eye-protection dialogs are repositioned on moves
    // and on resizes.
    _moveDialogMvpNotice();
    setEyeProtectionDialogsPosition();
}

void MainWindow::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    setEyeProtectionDialogsPosition();
}

bool MainWindow::nativeEvent(const QByteArray& eventType, void* message, long* result)
{
    return QMainWindow::nativeEvent(eventType, message, result);
}
