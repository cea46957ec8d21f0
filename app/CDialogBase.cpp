/*
 * Ties a dialog to the main window through an event filter installed on it. Moves and resizes of
 * the main window recentre the dialog, its close closes the dialog, and its state changes hide or
 * show it. m_showing remembers that the dialog is meant to be on screen, and
 * m_hidingWithMainWindow tells hideEvent() that a hide is only temporary. Requests for the dark
 * mask reach the main window by method name.
 */
#include "CDialogBase.h"

#include "AppResources.h"
#include "Util.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHideEvent>
#include <QScreen>
#include <QWidget>

namespace {

// The macOS size-change event; it never arrives on this platform, but is handled like a resize.
constexpr int MacSizeChangeEvent = 177;

} // namespace

CDialogBase::CDialogBase(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags | Qt::Tool)
    , m_parent(parent)
{
    AppResources::init();
    // Done only here, so a dialog constructed before the main window exists doesn't follow it.
    if (QWidget* mainWindow = Util_GetMainWindow()) {
        mainWindow->installEventFilter(this);
        m_filteredMainWindow = mainWindow;
    }
    setFocusPolicy(Qt::StrongFocus);
}

CDialogBase::~CDialogBase()
{
    if (m_filteredMainWindow)
        m_filteredMainWindow->removeEventFilter(this);
}

bool CDialogBase::allowElegantClose()
{
    return false;
}

bool CDialogBase::isShowing()
{
    return m_showing;
}

// QWidget::show() isn't virtual, so exec() and calls through a base pointer bypass this and leave
// m_showing false. Such a dialog is not hidden or shown on the main window's state changes.
void CDialogBase::show()
{
    m_showing = true;
    QDialog::show();
    activateWindow();
    raise();
}

// For an area of 1920x1080 at the origin and a 400x300 window, x is 1919/2 - 399/2 = 959 - 199 =
// 760 and y is 539 - 149 = 390.
QPoint CDialogBase::centeredPosition(const QRect& available, const QSize& size)
{
    return QPoint((available.left() + available.right()) / 2 - (size.width() - 1) / 2,
        (available.top() + available.bottom()) / 2 - (size.height() - 1) / 2);
}

void CDialogBase::centerWindow()
{
    QScreen* screen = m_parent ? m_parent->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    move(centeredPosition(screen->availableGeometry(), size()));
}

int CDialogBase::exec()
{
    // Moving the dialog before it is shown also marks its position as explicit, which keeps
    // QDialog from choosing its own.
    centerWindow();
    return QDialog::exec();
}

void CDialogBase::autoReposPosition()
{
    QWidget* mainWindow = Util_GetMainWindow();
    if (!mainWindow || !isVisible())
        return;
    const QRect main = mainWindow->geometry();
    // With the main window at x=100 and 1000 wide, a 400 wide dialog goes to x=400. A dialog
    // larger than the main window sticks out on both sides.
    move(main.x() + (main.width() - width()) / 2, main.y() + (main.height() - height()) / 2);
}

bool CDialogBase::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_filteredMainWindow || !m_filteredMainWindow)
        return false;
    const int type = event->type();
    if (type == QEvent::Move || type == QEvent::Resize || type == MacSizeChangeEvent) {
        if (isWindow() && isVisible())
            autoReposPosition();
    } else if (type == QEvent::Close) {
        // The filter runs before the main window handles its close event, so the dialog closes
        // even if that close is then refused.
        close();
    } else if (type == QEvent::WindowStateChange) {
        if (isWindow() && isShowing()) {
            QWidget* main = m_filteredMainWindow;
            // setVisible(false) calls hideEvent() before it returns. The flag makes that keep
            // m_showing, without which the isShowing() test above would fail on restore and the
            // dialog would stay hidden.
            m_hidingWithMainWindow = true;
            setVisible(main->isWindow() && main->isVisible() && !main->isMinimized());
            m_hidingWithMainWindow = false;
            if (isWindow() && isVisible())
                autoReposPosition();
        }
    }
    return false;
}

void CDialogBase::closeEvent(QCloseEvent* event)
{
    m_showing = false;
    QDialog::closeEvent(event);
}

void CDialogBase::hideEvent(QHideEvent* event)
{
    // A hide the window system reports (not one of ours) changes nothing.
    if (!event->spontaneous()) {
        if (!m_hidingWithMainWindow)
            m_showing = false;
        // Done for a temporary hide too, so the mask has to be requested again when the dialog
        // returns.
        hideMainWindowMask();
    }
    QDialog::hideEvent(event);
}

bool CDialogBase::nativeEvent(const QByteArray&, void*, long*)
{
    return false;
}

void CDialogBase::showMainWindowMask()
{
    if (isVisible())
        setMainWindowMask(true);
}

void CDialogBase::hideMainWindowMask()
{
    setMainWindowMask(false);
}

void CDialogBase::setMainWindowMask(bool shown)
{
    // The main window lives in a library above this one: it offers the mask as an invokable method.
    QWidget* mainWindow = Util_GetMainWindow();
    if (!mainWindow)
        return;
    const QMetaObject* meta = mainWindow->metaObject();
    // Checked first because invokeMethod() prints a warning for an unknown method. The text has to
    // match the normalised signature exactly, without spaces.
    if (meta->indexOfMethod("showAlphaLayoutMask(QWidget*,bool)") < 0)
        return;
    // The direct call completes before returning, so a dialog being hidden is reported while its
    // pointer is still valid.
    QMetaObject::invokeMethod(
        mainWindow, "showAlphaLayoutMask", Qt::DirectConnection, Q_ARG(QWidget*, this), Q_ARG(bool, shown));
}
