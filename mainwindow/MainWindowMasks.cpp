// Dimming masks of the main window: the dark mask held by dialogs and the fading mask that fades out when
// released; each has a widget over the sub-view area and a mask inside every browser page.
#include "MainWindow.h"

#include "AlphaLayoutMaskWidget.h"
#include "Ui_MainWindow.h"
#include "Util.h"

#include <QDialog>
#include <QThread>

namespace {

// Gives null when there is no main window or it is of another class; the callers then do nothing.
MainWindow* theMainWindow()
{
    return qobject_cast<MainWindow*>(Util_GetMainWindow());
}

// The first pair of digits is the alpha: B3 is 179 of 255, a black of about 70 percent. It is
// built once and shared by later calls.
const QColor& darkMaskColor()
{
    static const QColor color(QStringLiteral("#B3000000"));
    return color;
}

// Lighter than the dark mask: alpha 80 is 128 of 255, about half.
const QColor& fadeMaskColor()
{
    static const QColor color(QStringLiteral("#80000000"));
    return color;
}

// Always posted: the mask changes on a later pass of the GUI loop, from any thread.
void showAlphaLayoutMaskImpl(bool show)
{
    MainWindow* window = theMainWindow();
    if (!window)
        return;
    // The slot is found by name at run time, so renaming it or changing its parameters breaks this
    // call without a compile error.
    QMetaObject::invokeMethod(
        window, "slot_showAlphaLayoutMask", Qt::QueuedConnection, Q_ARG(bool, show), Q_ARG(QColor, darkMaskColor()));
}

// At once on the GUI thread; a worker thread waits until the GUI thread has carried it out.
void showFadeAlphaLayoutMaskImpl(bool show)
{
    MainWindow* window = theMainWindow();
    if (!window)
        return;
    // A blocking queued call from the window's own thread would wait for itself for ever, hence
    // the check before choosing the connection type.
    const bool onGuiThread = Util_IsCurrentInMainThread() || QThread::currentThread() == window->thread();
    QMetaObject::invokeMethod(window, "slot_showFadeOutAlphaLayoutMask",
        onGuiThread ? Qt::DirectConnection : Qt::BlockingQueuedConnection, Q_ARG(bool, show),
        Q_ARG(QColor, fadeMaskColor()));
}

} // namespace

// A widget that is not a dialog turns into null here and is ignored by the overload.
void MainWindow::showAlphaLayoutMask(QWidget* dialog, bool show)
{
    showAlphaLayoutMask(qobject_cast<QDialog*>(dialog), show);
}

// The mask stays up as long as at least one dialog holds it. If A and B both ask for it and A lets
// go, it remains; when B lets go too, it is hidden. Asking twice counts as one hold, so one
// release is enough.
void MainWindow::showAlphaLayoutMask(QDialog* dialog, bool show)
{
    MainWindow* window = theMainWindow();
    if (!dialog || !window)
        return;
    // Keyed by bare address, so an entry can still be found and removed while its dialog is being
    // destroyed.
    QHash<void*, bool>& holders = window->mAlphaLayoutMaskDialogs;
    if (show) {
        if (holders.contains(dialog)) {
            showAlphaLayoutMaskImpl(true);
            return;
        }
        holders.insert(dialog, true);
        disconnect(dialog, &QObject::destroyed, window, &MainWindow::slot_showAlphaLayoutMaskClosed);
        connect(dialog, &QObject::destroyed, window, &MainWindow::slot_showAlphaLayoutMaskClosed);
        showAlphaLayoutMaskImpl(true);
        return;
    }
    // A dialog that held nothing cannot take the mask away from the others.
    if (holders.remove(dialog) == 0)
        return;
    // A released dialog is no holder any more: its end no longer concerns the window.
    disconnect(dialog, &QObject::destroyed, window, &MainWindow::slot_showAlphaLayoutMaskClosed);
    if (holders.isEmpty())
        showAlphaLayoutMaskImpl(false);
}

// Ends the hold but leaves the destroyed connection in place; when that signal comes, the dialog
// is no longer in the table and the slot returns.
void MainWindow::showAlphaLayoutMaskClosedImpl(QDialog* dialog)
{
    MainWindow* window = theMainWindow();
    if (!dialog || !window)
        return;
    window->slot_showAlphaLayoutMaskClosed(dialog);
}

void MainWindow::slot_showAlphaLayoutMaskClosed(QObject* obj)
{
    // obj may be a dialog in destruction: only its address is used.
    if (!obj || !mAlphaLayoutMaskDialogs.contains(obj))
        return;
    mAlphaLayoutMaskDialogs.remove(obj);
    if (mAlphaLayoutMaskDialogs.isEmpty())
        showAlphaLayoutMaskImpl(false);
}

// Sets the mask over the sub-view area and then the one inside the browser pages. The pages are
// told even when the widget does not exist.
void MainWindow::slot_showAlphaLayoutMask(bool bShow, QColor colorMask)
{
    if (mAlphaLayoutMask) {
        if (bShow) {
            const QRect area = subViewArea();
            mAlphaLayoutMask->setGeometry(area);
            if (mFadeAlphaLayoutMask)
                mFadeAlphaLayoutMask->setGeometry(area);
            mAlphaLayoutMask->setBackgroundColor(colorMask);
        }
        if (bShow) {
            mAlphaLayoutMask->show();
            mAlphaLayoutMask->raise();
        } else {
            mAlphaLayoutMask->hide();
        }
    }
    showBrowserAlphaLayoutMask(bShow);
}

void MainWindow::showFadeOutAlphaLayoutMask(QWidget* dialog)
{
    showFadeOutAlphaLayoutMask(qobject_cast<QDialog*>(dialog));
}

// The dialog holds the fading mask until it is destroyed; when the last holder is gone, the fade
// begins.
void MainWindow::showFadeOutAlphaLayoutMask(QDialog* dialog)
{
    MainWindow* window = theMainWindow();
    if (!dialog || !window)
        return;
    QHash<void*, bool>& holders = window->mFadeAlphaLayoutMaskDialogs;
    if (holders.contains(dialog)) {
        showFadeAlphaLayoutMaskImpl(true);
        return;
    }
    holders.insert(dialog, true);
    disconnect(dialog, &QObject::destroyed, window, &MainWindow::slot_showFadeOutAlphaLayoutMaskClosed);
    connect(dialog, &QObject::destroyed, window, &MainWindow::slot_showFadeOutAlphaLayoutMaskClosed);
    showFadeAlphaLayoutMaskImpl(true);
}

void MainWindow::slot_showFadeOutAlphaLayoutMaskClosed(QObject* obj)
{
    if (!obj || !mFadeAlphaLayoutMaskDialogs.contains(obj))
        return;
    mFadeAlphaLayoutMaskDialogs.remove(obj);
    if (mFadeAlphaLayoutMaskDialogs.isEmpty())
        showFadeAlphaLayoutMaskImpl(false);
}

// Showing puts the mask up at full opacity and prepares the animation without starting it; hiding
// starts it. Opacity runs evenly from 1.0 to 0.0 in 400 ms, so it is about 0.5 after 200 ms.
void MainWindow::slot_showFadeOutAlphaLayoutMask(bool bShow, QColor colorMask)
{
    if (!mFadeAlphaLayoutMask)
        return;
    if (bShow) {
        const QRect area = subViewArea();
        if (mAlphaLayoutMask)
            mAlphaLayoutMask->setGeometry(area);
        mFadeAlphaLayoutMask->setGeometry(area);
        // Breaks off a fade still under way, whose finished handler would otherwise hide the mask
        // that is now wanted again.
        mFadeAnimation.stop();
        mFadeAnimation.setCurrentTime(0);
        mFadeAnimation.setTargetObject(mFadeAlphaLayoutMask);
        mFadeAnimation.setPropertyName("opacity");
        mFadeAnimation.setStartValue(1.0);
        mFadeAnimation.setEndValue(0.0);
        mFadeAnimation.setDuration(400);
        mFadeAlphaLayoutMask->setStillBackground(false);
        mFadeAlphaLayoutMask->setOpacity(1.0);
        mFadeAlphaLayoutMask->setBackgroundColor(colorMask);
        mFadeAlphaLayoutMask->show();
        mFadeAlphaLayoutMask->raise();
        showBrowserOpacityAlphaLayoutMask(1.0);
        return;
    }
    // Connected once for the window's lifetime; connecting at each fade would make the handlers
    // run several times per step.
    if (!mFadeAnimationConnected) {
        mFadeAnimationConnected = true;
        // The widget stays visible until the fade is over, and the pages get a last 0.0 so that no
        // trace of the mask remains in them.
        connect(&mFadeAnimation, &QAbstractAnimation::finished, this, [this] {
            if (mFadeAlphaLayoutMask)
                mFadeAlphaLayoutMask->hide();
            showBrowserOpacityAlphaLayoutMask(0.0);
        });
        // Passes each step on to the pages, which so fade in step with the widget.
        connect(&mFadeAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { showBrowserOpacityAlphaLayoutMask(value.toDouble()); });
    }
    // A release that comes while the fade is running lets it go on instead of starting it over.
    if (mFadeAnimation.state() != QAbstractAnimation::Running) {
        // The fade's steps repaint the mask alone over a picture of what lies under it.
        if (mFadeAlphaLayoutMask->isVisible())
            mFadeAlphaLayoutMask->setStillBackground(true);
        // The animation is a member of the window, so it must not be deleted when it stops.
        mFadeAnimation.start(QAbstractAnimation::KeepWhenStopped);
    }
}

// In the window's own coordinates, which the masks are placed in. The cast only satisfies mapTo;
// nothing is changed.
QRect MainWindow::subViewArea() const
{
    QWidget* stack = ui->subViewStackedWidget;
    return QRect(stack->mapTo(const_cast<MainWindow*>(this), QPoint(0, 0)), stack->size());
}

// Lays both masks over the sub-view area again, hidden ones too, so they fit when next shown.
void MainWindow::slot_AdjustSubFloatViewPos()
{
    if (!ui)
        return;
    const QRect area = subViewArea();
    if (mAlphaLayoutMask)
        mAlphaLayoutMask->setGeometry(area);
    if (mFadeAlphaLayoutMask)
        mFadeAlphaLayoutMask->setGeometry(area);
}
