// Eye protection on the main window: the tint over the screen, the offers to switch it, the tips and the guide.
#include "MainWindow.h"

#include "CLocalConfig.h"
#include "DialogBeginnerGuide.h"
#include "DialogCloseEyeProtection.h"
#include "DialogEyeProtection.h"
#include "DialogEyeProtectionClose.h"
#include "DialogEyeProtectionOpen.h"
#include "DialogUrgentMode.h"
#include "EyeProtectionBackground.h"
#include "Ui_MainWindow.h"
#include "reportLog.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace {

// Reports an event that has a name but no text; the id must be plain Latin-1.
void qosEvent(const char* id)
{
    reportLog::qos(QString::fromLatin1(id), QString());
}

} // namespace

// Creates both tips first, because _createEyeProtectionBackground uses them unchecked. Then an
// earlier run's saved choice decides whether the tint comes up, while a first run prepares the
// beginner guide instead.
void MainWindow::initEyeProtection()
{
    qosEvent("app_eyeProtection_createCloseTipsDialog");
    mEyeProtectionCloseTips = new DialogEyeProtectionClose(this);
    // Once the tip reports its closing, showEyeProtectionDialogs no longer brings it back.
    connect(mEyeProtectionCloseTips, &DialogEyeProtectionClose::signal_close, this, [this] { mShowCloseTips = false; });
    qosEvent("app_eyeProtection_createOpenTipsDialog");
    mEyeProtectionOpenTips = new DialogEyeProtectionOpen(this);
    connect(mEyeProtectionOpenTips, &DialogEyeProtectionOpen::siganl_close, this, [this] { mShowOpenTips = false; });

    CLocalConfig* config = CLocalConfig::ShareInstance();
    if (!config->loadKeyValue(QStringLiteral("firstUseApp")).isEmpty()) {
        // The tint returns at start only if it was chosen as default and not switched off since.
        // After "default open" the keys hold "1" and empty, so it comes up; after a later
        // switch-off both hold "1", so it does not.
        if (config->loadKeyValue(QStringLiteral("DefaultEyeProtectionOpen")) == QLatin1String("1")
            && config->loadKeyValue(QStringLiteral("DefaultEyeProtectionClose")) != QLatin1String("1")) {
            _createEyeProtectionBackground();
            qosEvent("app_eyeProtection_defaultOpen");
        }
    } else {
        qosEvent("app_eyeProtection_firstUseApp");
        if (!mBeginnerGuide) {
            mBeginnerGuide = new DialogBeginnerGuide(this);
            mBeginnerGuide->installEventFilter(this);
        }
        // The guide is only marked here; showEyeProtectionDialogs(true) puts it on screen.
        mShowBeginnerGuide = true;
        qosEvent("app_eyeProtection_beginnerGuideShow");
        // Saved as soon as the guide is prepared, so the next start takes the other branch even if
        // the guide was never closed.
        config->saveKeyValue(QStringLiteral("firstUseApp"), QStringLiteral("1"));
    }
    ui->btnEyeProtection->hide();
    connect(ui->btnEyeProtection, &QPushButton::clicked, this, &MainWindow::onEyeProtectionButton);
}

// Brings up the tint and swaps the "closed" tip for the "open" one. After a switch-off the caller
// must clear mEyeProtectionClosedByUser first, or the tint stays hidden while its tip is shown.
void MainWindow::_createEyeProtectionBackground()
{
    if (!mEyeProtectionBackground) {
        // Without a parent it is a window of its own that can cover the whole screen. Qt therefore
        // does not delete it along with the main window; _destoryEyeProtectionBackground has to.
        mEyeProtectionBackground = new EyeProtectionBackground(nullptr);
        qosEvent("app_EyeProtection_create_eyeProtectionBackground");
    }
    showEyeProtectionBackground();
    mEyeProtectionCloseTips->close();
    setEyeProtectionDialogsPosition();
    mEyeProtectionOpenTips->setTimer();
    mEyeProtectionOpenTips->show();
    // The two flags record which tip is due, so that showEyeProtectionDialogs can restore the
    // right one after hiding them.
    mShowCloseTips = false;
    mShowOpenTips = true;
}

// Covers the screen the window is on. It does nothing when no tint exists or the user has switched
// it off, so calling it cannot undo that choice.
void MainWindow::showEyeProtectionBackground()
{
    if (!mEyeProtectionBackground || mEyeProtectionClosedByUser)
        return;
    qosEvent("app_EyeProtection_show_eyeProtectionBackground");
    // There is no window handle until the native window exists, for instance early at start; the
    // primary screen is used then.
    QScreen* screen = windowHandle() && windowHandle()->screen() ? windowHandle()->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen)
        mEyeProtectionBackground->setGeometry(screen->geometry());
    mEyeProtectionBackground->show();
}

// The pointer is cleared at once although the deletion comes later, so a second call does nothing
// and a new tint can be created straight away.
void MainWindow::_destoryEyeProtectionBackground()
{
    if (!mEyeProtectionBackground)
        return;
    qosEvent("app_EyeProtection_destroy_eyeProtectionBackground");
    mEyeProtectionBackground->deleteLater();
    mEyeProtectionBackground = nullptr;
}

// Offers to switch the tint on when it is absent or hidden, and to switch it off when it is
// visible. mDialogShowing is set for the time of the offer; the handlers below clear it and then
// refresh the notice.
void MainWindow::onEyeProtectionButton()
{
    qosEvent("app_eyeProtection_clickBtnEyeProtection");
    if (mDialogNotice)
        mDialogNotice->hide();
    mDialogShowing = true;
    if (mBeginnerGuide) {
        mBeginnerGuide->close();
        mShowBeginnerGuide = false;
    }
    if (!mEyeProtectionBackground || !mEyeProtectionBackground->isVisible()) {
        if (!mDialogEyeProtection) {
            qosEvent("app_create_dialogEyeProtection");
            mDialogEyeProtection = new DialogEyeProtection(this);
            // Closing the dialog deletes it. The destroyed handler then clears the pointer, so the
            // next click builds a new dialog instead of using a dead one.
            mDialogEyeProtection->setAttribute(Qt::WA_DeleteOnClose);
            connect(mDialogEyeProtection, &DialogEyeProtection::signal_clickedBtnLeft, this,
                &MainWindow::onEyeProtectionTryOpen);
            connect(mDialogEyeProtection, &DialogEyeProtection::signal_clickedBtnRight, this,
                &MainWindow::onEyeProtectionDefaultOpen);
            connect(mDialogEyeProtection, &QObject::destroyed, this, [this] {
                qosEvent("app_EyeProtection_destroy_dialogEyeProtection");
                mDialogEyeProtection = nullptr;
                mDialogShowing = false;
                _updateDialogMvpNoticeStatus();
            });
        }
        // While the switch-off dialog is still open, the offer to switch on is closed rather than
        // shown beside it.
        if (mDialogCloseEyeProtection && mDialogCloseEyeProtection->isVisible())
            mDialogEyeProtection->close();
        else
            mDialogEyeProtection->show();
        qosEvent("app_EyeProtection_show_dialogEyeProtection");
    } else {
        if (!mDialogCloseEyeProtection) {
            qosEvent("app_eyeProtection_createCloseDialog");
            mDialogCloseEyeProtection = new DialogCloseEyeProtection(this);
            mDialogCloseEyeProtection->setAttribute(Qt::WA_DeleteOnClose);
            connect(mDialogCloseEyeProtection, &DialogCloseEyeProtection::signal_close, this,
                &MainWindow::onEyeProtectionSwitchOff);
            connect(mDialogCloseEyeProtection, &QObject::destroyed, this, [this] {
                qosEvent("app_EyeProtection_destroy_closeDialog");
                mDialogCloseEyeProtection = nullptr;
                mDialogShowing = false;
                _updateDialogMvpNoticeStatus();
            });
        }
        mDialogCloseEyeProtection->show();
        qosEvent("app_EyeProtection_show_closeDialog");
    }
}

// Switches the tint on without saving anything, so the next start still follows the earlier
// choice.
void MainWindow::onEyeProtectionTryOpen()
{
    qosEvent("app_eyeProtection_tryOpen");
    mEyeProtectionClosedByUser = false;
    _createEyeProtectionBackground();
    mDialogShowing = false;
    _updateDialogMvpNoticeStatus();
}

// Like the trial, but saved for later starts. The "close" key has to be emptied as well, because
// initEyeProtection refuses the tint while that key holds "1".
void MainWindow::onEyeProtectionDefaultOpen()
{
    qosEvent("app_eyeProtection_defaultOpen");
    mEyeProtectionClosedByUser = false;
    _createEyeProtectionBackground();
    CLocalConfig::ShareInstance()->saveKeyValue(QStringLiteral("DefaultEyeProtectionOpen"), QStringLiteral("1"));
    CLocalConfig::ShareInstance()->saveKeyValue(QStringLiteral("DefaultEyeProtectionClose"), QString());
    mDialogShowing = false;
    _updateDialogMvpNoticeStatus();
}

void MainWindow::onEyeProtectionSwitchOff()
{
    qosEvent("app_EyeProtection_close");
    CLocalConfig::ShareInstance()->saveKeyValue(QStringLiteral("DefaultEyeProtectionClose"), QStringLiteral("1"));
    // Keeps showEyeProtectionBackground from bringing the tint back until one of the two "open"
    // choices clears it.
    mEyeProtectionClosedByUser = true;
    // The tint is closed but not deleted; the button's handler looks at its visibility, not just
    // at the pointer.
    if (mEyeProtectionBackground)
        mEyeProtectionBackground->close();
    mEyeProtectionOpenTips->close();
    setEyeProtectionDialogsPosition();
    mEyeProtectionCloseTips->setTimer();
    mEyeProtectionCloseTips->show();
    mShowCloseTips = true;
}

// Showing brings back only what the flags mark as due, after placing it anew; hiding closes the
// guide and both tips whatever the flags say.
void MainWindow::showEyeProtectionDialogs(bool show)
{
    if (show) {
        setEyeProtectionDialogsPosition();
        if (mBeginnerGuide && mShowBeginnerGuide)
            mBeginnerGuide->show();
        if (mEyeProtectionCloseTips && mShowCloseTips) {
            // Set again at each showing, so a tip that returns starts its time afresh.
            mEyeProtectionCloseTips->setTimer();
            mEyeProtectionCloseTips->show();
        }
        if (mEyeProtectionOpenTips && mShowOpenTips) {
            mEyeProtectionOpenTips->setTimer();
            mEyeProtectionOpenTips->show();
        }
    } else {
        if (mBeginnerGuide)
            mBeginnerGuide->close();
        if (mEyeProtectionCloseTips)
            mEyeProtectionCloseTips->close();
        if (mEyeProtectionOpenTips)
            mEyeProtectionOpenTips->close();
    }
}

// The tips and the guide sit just below the caption near the right edge, under the caption's buttons; the main
// window calls this whenever it moves or changes size, and before a tip is shown.
void MainWindow::setEyeProtectionDialogsPosition()
{
    if (!ui)
        return;
    const QRect g = geometry();
    // The last pixel column inside the window: x 100 and width 1000 give 1099. The "closed" tip
    // then starts at 892 and the "open" tip at 908; a guide 200 wide starts at 892 and ends at
    // 1091, 8 pixels short of the edge.
    const int right = g.x() + g.width() - 1;
    const int caption = ui->caption->height();
    if (mEyeProtectionCloseTips)
        placeEyeProtectionTip(mEyeProtectionCloseTips, QPoint(right - 207, g.top() + caption - 7));
    if (mEyeProtectionOpenTips)
        placeEyeProtectionTip(mEyeProtectionOpenTips, QPoint(right - 191, g.top() + caption - 10));
    if (mBeginnerGuide)
        mBeginnerGuide->move(right - 8 - mBeginnerGuide->width() + 1, g.top() + caption);
}

// A tip covers no button of the window's content (on a large window the classroom's top-right row comes up to the
// caption): it goes left of every shown button it would cover. The caption's own buttons are what it points at.
void MainWindow::placeEyeProtectionTip(QWidget* tip, QPoint at)
{
    const QList<QAbstractButton*> buttons = findChildren<QAbstractButton*>();
    // The search starts over after each move, since the new place may cover a button that was
    // already passed. Each move takes the tip further left, clear of the button it hit, so the
    // loop comes to an end.
    for (bool moved = true; moved;) {
        moved = false;
        const QRect area(at, tip->size());
        for (QAbstractButton* button : buttons) {
            if (!button->isVisible() || ui->caption->isAncestorOf(button))
                continue;
            // In screen coordinates, like the tip's own position; a button's own geometry is
            // relative to its parent.
            const QRect covered(button->mapToGlobal(QPoint(0, 0)), button->size());
            if (covered.intersects(area)) {
                // Leaves a gap of 4 pixels: for a button starting at 800 and a tip 150 wide, x
                // becomes 646 and the tip ends at 795.
                at.setX(covered.left() - tip->width() - 4);
                moved = true;
                break;
            }
        }
    }
    tip->move(at);
}
