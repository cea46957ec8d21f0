/*
 * Gives a widget a frameless window with its own caption: buttons, dragging, edge resizing,
 * backgrounds and full-screen behaviour. The constructors only prepare state;
 * setWindowFramelessFlags must follow, as it creates the buttons and installs the event filter
 * that drives the rest. A left press stores the hit region, moves act on that region, and the
 * release clears it. Entering full screen takes the caption out of the layout and starts a timer
 * that brings it back while the pointer rests at the top edge. The free functions at the end save
 * an image of a window into a private folder.
 */
#include "WindowHandler.h"

#include "AppResources.h"
#include "CGroupPushButton.h"
#include "CLocalLog.h"
#include "ResourceNames.h"
#include "SpecialFolders.h"
#include "Util.h"

#include <QAction>
#include <QBoxLayout>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QWindowStateChangeEvent>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Opposite edges, and opposite corners, share a shape because they are dragged along the same
// axis. Caption and client area get the arrow.
Qt::CursorShape cursorFor(int region)
{
    switch (region) {
    case WindowHandler::HitLeft:
    case WindowHandler::HitRight:
        return Qt::SizeHorCursor;
    case WindowHandler::HitTop:
    case WindowHandler::HitBottom:
        return Qt::SizeVerCursor;
    case WindowHandler::HitTopLeft:
    case WindowHandler::HitBottomRight:
        return Qt::SizeFDiagCursor;
    case WindowHandler::HitTopRight:
    case WindowHandler::HitBottomLeft:
        return Qt::SizeBDiagCursor;
    default:
        return Qt::ArrowCursor;
    }
}

// The shared group ID lets the handler switch the hover and active look of the caption buttons
// together. The image paths are resolved here, once, for the density of the primary screen at that
// moment.
CGroupPushButton* makeCaptionButton(QWidget* parent, const QString& group, const char* normal, const char* hover,
    const char* pressed, const char* inactive)
{
    auto* button = new CGroupPushButton(parent);
    button->SetGroupID(group);
    button->setFixedSize(12, 12);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setNormalImg(getQrcResFullPath(normal));
    button->setHoverdImg(getQrcResFullPath(hover));
    button->setPushedImg(getQrcResFullPath(pressed));
    button->setNoActivedImg(getQrcResFullPath(inactive));
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

// The window becomes the QObject parent, so the handler is deleted with it. The layouts are
// borrowed, and the unnamed last argument has no effect.
WindowHandler::WindowHandler(QWidget* window, QBoxLayout* rootLayout, QBoxLayout* captionLayout,
    QBoxLayout* buttonsLayout, QBoxLayout* extraLayout, bool)
    : QObject(window)
    , m_rootLayout(rootLayout)
    , m_captionLayout(captionLayout)
    , m_buttonsLayout(buttonsLayout)
    , m_extraLayout(extraLayout)
    , m_attachType(AttachMainWindow)
{
    init(window);
}

WindowHandler::WindowHandler(QWidget* window, QBoxLayout* rootLayout, AttachWindowType type)
    : QObject(window)
    , m_rootLayout(rootLayout)
    , m_attachType(type)
{
    init(window);
}

// Has to run after the member initialisers, since it reads m_attachType. Popup windows get neither
// the Escape action nor the edge timer, which is why other methods test both for null.
void WindowHandler::init(QWidget* window)
{
    AppResources::init();
    m_widget = window;
    m_buttons = new CaptionButtons;
    if (m_widget)
        m_widget->setWindowIcon(QIcon(QString::fromLatin1(ResourceNames::AppIcon)));
    if (m_widget && m_attachType == AttachMainWindow) {
        m_leaveFullScreen = new QAction(this);
        m_leaveFullScreen->setObjectName(QStringLiteral("actionLeaveFullScreen"));
        m_leaveFullScreen->setShortcut(Qt::Key_Escape);
        m_leaveFullScreen->setShortcutContext(Qt::WindowShortcut);
        // Disabled outside full screen, so that Escape stays free for other uses;
        // onWindowStateChange switches it.
        m_leaveFullScreen->setEnabled(false);
        m_widget->addAction(m_leaveFullScreen);
        connect(m_leaveFullScreen, &QAction::triggered, this, &WindowHandler::leaveFullScreen);
        m_edgeTimer = new QTimer(this);
        // The timer is only configured here. It starts when the window enters full screen.
        m_edgeTimer->setInterval(100);
        connect(m_edgeTimer, &QTimer::timeout, this, &WindowHandler::pollTopEdge);
    }
}

// pollMs is the time between two looks at the pointer, restMs how long it must stay at the top
// edge before the caption appears. Without an edge timer the first value is dropped.
void WindowHandler::setTopEdgeTiming(int pollMs, int restMs)
{
    if (m_edgeTimer)
        m_edgeTimer->setInterval(pollMs);
    m_edgeRestMs = restMs;
}

void WindowHandler::leaveFullScreen()
{
    // Goes back to the state saved on entry, so a window that was maximized becomes maximized
    // again. The minimized bit is masked out because the window would otherwise vanish from the
    // screen on leaving.
    if (m_widget && m_widget->isFullScreen())
        m_widget->setWindowState(m_stateBeforeFullScreen & ~(Qt::WindowFullScreen | Qt::WindowMinimized));
}

// Timer slot with two modes: while the caption is hidden it counts polls at the top edge, and
// while it is shown it waits for the pointer to leave the caption.
void WindowHandler::pollTopEdge()
{
    if (!m_widget || !m_edgeTimer || !m_widget->isFullScreen() || !m_captionLayout) {
        m_edgePolls = 0;
        return;
    }
    QWidget* captionBar = m_captionLayout->parentWidget();
    // A pointer source, when set, replaces the real cursor position.
    const QPoint local = m_widget->mapFromGlobal(m_pointerSource ? m_pointerSource() : QCursor::pos());
    const bool inside = local.x() >= 0 && local.x() < m_widget->width();
    if (!m_captionRevealed) {
        // Counts consecutive polls in the top two pixel rows; one poll elsewhere starts again from
        // zero. At 100 ms per poll and a rest time of 250 ms, the third poll reveals the caption,
        // since 3 * 100 >= 250.
        m_edgePolls = inside && local.y() >= 0 && local.y() <= 1 ? m_edgePolls + 1 : 0;
        if (m_edgePolls * m_edgeTimer->interval() >= m_edgeRestMs)
            revealCaption(true);
    } else if (!inside || local.y() < 0 || local.y() >= (captionBar ? captionBar->height() : 0)) {
        // For a caption 40 high, rows 0 to 39 keep it open and row 40 closes it.
        revealCaption(false);
    }
}

// The caption is out of the layout in full screen; revealed, it takes its place at the top again (the content
// may hold native windows, a browser's, which nothing can lie over).
void WindowHandler::revealCaption(bool reveal)
{
    m_edgePolls = 0;
    m_captionRevealed = reveal;
    QWidget* captionBar = m_captionLayout ? m_captionLayout->parentWidget() : nullptr;
    if (!captionBar || !m_rootLayout)
        return;
    // The layout itself tells whether the caption is in place, so a repeated call neither inserts
    // nor removes it twice.
    const bool captionFirst = m_rootLayout->count() > 0 && m_rootLayout->itemAt(0)->widget() == captionBar;
    if (reveal && !captionFirst) {
        m_rootLayout->insertWidget(0, captionBar);
        captionBar->show();
        // Applies the new layout immediately instead of on a later pass through the event loop.
        m_rootLayout->activate();
    } else if (!reveal && captionFirst) {
        // removeWidget ends just the layout's control; the bar stays a child of its parent and
        // would remain visible at its old place without hide().
        m_rootLayout->removeWidget(captionBar);
        captionBar->hide();
    }
}

WindowHandler::~WindowHandler()
{
    // Frees the struct of pointers, not the buttons: those built here are children of the window.
    delete m_buttons;
    delete m_shadowCache;
}

QString WindowHandler::groupId() const
{
    // The address of m_buttons serves as the ID, which makes it unique among living handlers. The
    // struct must therefore stay the same object for the handler's whole life.
    return QStringLiteral("%1").arg(static_cast<qulonglong>(reinterpret_cast<quintptr>(m_buttons)));
}

CGroupPushButton* WindowHandler::closeBtn() const
{
    // May be null: the button is created by setWindowFramelessFlags, and for a main window only if
    // the window flags ask for it.
    return m_buttons->close;
}

CGroupPushButton* WindowHandler::minBtn() const
{
    return m_buttons->min;
}

CGroupPushButton* WindowHandler::fullsrceenBtn() const
{
    return m_buttons->fullscreen;
}

CGroupPushButton* WindowHandler::restoreBtn() const
{
    return m_buttons->restore;
}

// The order matters: window flags first, because the buttons are chosen from them, then the
// buttons, then their connections and focus policy. It may be called again when the flags change.
void WindowHandler::setWindowFramelessFlags(unsigned int flags, bool hideNativeTitleBar)
{
    if (!m_widget)
        return;
    m_framelessFlags = flags;
    Qt::WindowFlags windowFlags = m_widget->windowFlags();
    windowFlags &= ~(Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowContextHelpButtonHint);
    // Both branches end frameless: this one sets the flag directly, and with hideNativeTitleBar
    // the call to HideTitleBarUsingOC below adds it.
    if (!hideNativeTitleBar)
        windowFlags |= Qt::FramelessWindowHint;
    // Setting window flags hides a visible widget, so this is done only for a real change.
    if (windowFlags != m_widget->windowFlags())
        m_widget->setWindowFlags(windowFlags);
    if (hideNativeTitleBar)
        HideTitleBarUsingOC(m_widget, m_framelessFlags, true);

    // Installing the same filter again does not double it; Qt just moves it to the front.
    m_widget->installEventFilter(this);
    // Qt withholds moves without a pressed button from widgets that lack mouse tracking. The
    // resize cursor depends on those moves, so the central widget and the caption bar get tracking
    // too.
    m_widget->setMouseTracking(true);
    if (auto* mainWindow = qobject_cast<QMainWindow*>(m_widget)) {
        if (mainWindow->centralWidget())
            mainWindow->centralWidget()->setMouseTracking(true);
    }
    if (m_captionLayout && m_captionLayout->parentWidget())
        m_captionLayout->parentWidget()->setMouseTracking(true);
    // Needed for the rounded backgrounds: the corners outside the painted shape have to show what
    // lies behind the window.
    m_widget->setAttribute(Qt::WA_TranslucentBackground);

    if (m_attachType == AttachMainWindow)
        buildMainWindowButtons();
    else if (m_attachType == AttachPopWindow)
        buildPopWindowCloseButton();

    // Connections are unique so that a second call for the main window does not double the signals.
    if (m_buttons->fullscreen)
        connect(m_buttons->fullscreen, &QPushButton::clicked, this, &WindowHandler::fullSrceenClicked,
            Qt::UniqueConnection);
    if (m_buttons->min)
        connect(m_buttons->min, &QPushButton::clicked, this, &WindowHandler::minClicked, Qt::UniqueConnection);
    if (m_buttons->restore) {
        connect(m_buttons->restore, &QPushButton::clicked, this, &WindowHandler::restoreClicked, Qt::UniqueConnection);
        m_buttons->restore->hide();
    }
    if (m_buttons->close)
        connect(m_buttons->close, &QPushButton::clicked, this, &WindowHandler::closeClicked, Qt::UniqueConnection);

    // Comes last so that the new caption buttons are included. It reaches the push buttons that
    // exist under the window now, not ones added later.
    util_setAttachWndSubBtns_NoFocus(m_widget);
}

// Brings the buttons into line with the window flags: missing ones are created, unwanted ones
// removed and existing ones kept, so a second call creates no duplicates.
void WindowHandler::buildMainWindowButtons()
{
    using namespace ResourceNames::Img;
    const Qt::WindowFlags flags = m_widget->windowFlags();
    const QString group = groupId();
    struct Wanted
    {
        // A reference to the pointer in m_buttons, so that assigning through it in the loop
        // updates the shared struct.
        CGroupPushButton*& slot;
        bool wanted;
        const char* images[3];
    };
    Wanted buttons[] = {
        { m_buttons->close, bool(flags & Qt::WindowCloseButtonHint), { mac_close_n, mac_close_h, mac_close_s } },
        { m_buttons->min, bool(flags & Qt::WindowMinimizeButtonHint), { mac_min_n, mac_min_h, mac_min_s } },
        { m_buttons->fullscreen, bool(flags & (Qt::WindowMaximizeButtonHint | Qt::WindowFullscreenButtonHint)),
            { mac_fullscreen_n, mac_fullscreen_h, mac_fullscreen_s } },
    };
    for (Wanted& b : buttons) {
        if (b.wanted && !b.slot) {
            b.slot = makeCaptionButton(m_widget, group, b.images[0], b.images[1], b.images[2], mac_disa);
            if (m_buttonsLayout)
                m_buttonsLayout->addWidget(b.slot);
        } else if (!b.wanted && b.slot) {
            // Deferred deletion, so that a button whose click led to this call can finish its
            // event first. The pointer is cleared at once, and nobody picks up the dying button.
            b.slot->deleteLater();
            b.slot = nullptr;
        }
    }
    // Measured after the loop, so that the width includes the buttons just added.
    if ((m_framelessFlags & AddSpacingForButtons) && m_extraLayout && m_buttonsLayout)
        m_extraLayout->addSpacing(m_buttonsLayout->sizeHint().width());
    for (CGroupPushButton* b : { m_buttons->close, m_buttons->min, m_buttons->fullscreen, m_buttons->restore }) {
        if (b)
            b->setCursor(Qt::ArrowCursor);
    }
    // The event filter reports only later activation changes; new buttons need the present state
    // set here.
    CGroupPushButton::setActivedByGroupID(group, m_widget->isActiveWindow());
}

void WindowHandler::buildPopWindowCloseButton()
{
    using namespace ResourceNames::Img;
    if (m_buttons->close)
        return;
    auto* button = new CGroupPushButton(m_widget);
    button->setFixedSize(50, 50);
    button->setNormalImg(getQrcResFullPath(btn_pop_close_n));
    button->setHoverdImg(getQrcResFullPath(btn_pop_close_n));
    button->setPushedImg(getQrcResFullPath(btn_pop_close_s));
    button->setFocusPolicy(Qt::NoFocus);
    // The button is in no layout, so its place comes from the width at this moment: in a 300 wide
    // window it sits at x = 250. The window should have its width before this runs.
    button->move(m_widget->width() - 50, 0);
    button->raise();
    m_buttons->close = button;
}

// Guard shared by the paint methods, which would otherwise open a painter on a missing or
// minimized window.
bool WindowHandler::paintable() const
{
    return m_widget && !m_widget->isMinimized();
}

void WindowHandler::paintBackgroudStyleAsNormal(QPaintEvent*)
{
    if (!paintable())
        return;
    // Qt allows painting on a widget only during its paint event, so the window has to call this
    // from there. The event argument is ignored and the whole background is drawn.
    QPainter painter(m_widget);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::transparent);
    const QRect r(0, 0, m_widget->width() - 1, m_widget->height() - 1);
    painter.fillRect(m_widget->rect(), Qt::transparent);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(r, 4, 4, Qt::AbsoluteSize);
}

void WindowHandler::paintBackgroudStyleAsOpaque(QPaintEvent*)
{
    if (!paintable())
        return;
    QPainter painter(m_widget);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::transparent);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRect(0, 0, m_widget->width() - 1, m_widget->height() - 1), 4, 4, Qt::AbsoluteSize);
}

void WindowHandler::paintBackgroudStyleAsMainWindow(QPaintEvent*)
{
    if (!paintable())
        return;
    QPainter painter(m_widget);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::transparent);
    painter.setBrush(QColor(230, 234, 237));
    painter.drawRoundedRect(QRect(0, 0, m_widget->width() - 1, m_widget->height() - 1), 4, 4, Qt::AbsoluteSize);
}

// Draws a stretched shadow image that leaves the layout's top and right margins free. A 500x400
// window with both margins at 10 gets a 490x390 image at (0, 10).
void WindowHandler::paintBackgroudStyleAsPopWindow(QPaintEvent*)
{
    if (!paintable())
        return;
    const QMargins margins = m_rootLayout ? m_rootLayout->contentsMargins() : QMargins();
    const QSize size(m_widget->width() - margins.right(), m_widget->height() - margins.top());
    if (size.width() <= 0 || size.height() <= 0)
        return;
    // The stretched image is kept between paints and rebuilt only when the size changes. The
    // handler owns it, hence the delete before the replacement.
    if (!m_shadowCache || m_shadowCache->size() != size) {
        delete m_shadowCache;
        m_shadowCache = new QPixmap(size);
        m_shadowCache->fill(Qt::transparent);
        Util_NinePatch(
            QPixmap(getQrcResFullPath(ResourceNames::Img::pop_shadow)), QPoint(20, 20), QPoint(20, 20), *m_shadowCache);
    }
    QPainter painter(m_widget);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::transparent);
    painter.drawPixmap(0, margins.top(), *m_shadowCache);
}

bool WindowHandler::nativeEvent(const QByteArray&, void*, long*)
{
    return false;
}

void WindowHandler::centerWindow()
{
    QPointer<QWidget> widget = m_widget;
    // Runs on a later pass through the event loop and reads the sizes then, not at the time of the
    // call. The QPointer covers a widget destroyed in between.
    QTimer::singleShot(0, this, [widget] {
        if (!widget)
            return;
        QRect reference;
        if (QWidget* parent = widget->parentWidget())
            reference = parent->frameGeometry();
        else if (QScreen* screen = QGuiApplication::primaryScreen())
            reference = screen->availableGeometry();
        // With a parent at x = 100 that is 800 wide, a 400 wide window lands at 100 + (800 - 400)
        // / 2 = 300.
        widget->move(reference.x() + (reference.width() - widget->width()) / 2,
            reference.y() + (reference.height() - widget->height()) / 2);
    });
}

int WindowHandler::captionHeight() const
{
    // QRect::bottom() is the last row inside the rectangle: a caption from y = 0 with a height of
    // 40 yields 39.
    return m_captionLayout ? m_captionLayout->geometry().bottom() : 0;
}

void WindowHandler::hitTest(bool store, bool applyCursor)
{
    hitTestAt(QCursor::pos(), store, applyCursor);
}

// Classifies a global position against the window frame. store keeps the result in m_hitRegion for
// the following drag, while applyCursor just changes the pointer shape. In full screen it returns
// at once and leaves both untouched.
void WindowHandler::hitTestAt(const QPoint& globalPos, bool store, bool applyCursor)
{
    if (!m_widget || m_widget->isFullScreen())
        return;
    const QRect frame = m_widget->frameGeometry();
    const int x = globalPos.x(), y = globalPos.y();
    // The band reaches EdgeBand pixels to both sides of the frame line, inward and outward.
    const bool nearLeft = std::abs(x - frame.left()) <= EdgeBand;
    const bool nearRight = std::abs(x - frame.right()) <= EdgeBand;
    const bool nearTop = std::abs(y - frame.top()) <= EdgeBand;
    const bool nearBottom = std::abs(y - frame.bottom()) <= EdgeBand;

    int region = HitNone;
    if (m_framelessFlags & Resizable) {
        // Top and bottom are tested before the sides, and each looks for a corner first; testing
        // the sides earlier would turn corners into plain edges. If a window is so low that both
        // bands match, the top wins.
        if (nearTop)
            region = nearLeft ? HitTopLeft : nearRight ? HitTopRight : HitTop;
        else if (nearBottom)
            region = nearLeft ? HitBottomLeft : nearRight ? HitBottomRight : HitBottom;
        else if (nearLeft)
            region = HitLeft;
        else if (nearRight)
            region = HitRight;
    }
    // Edges take precedence over the caption, so the topmost rows of a resizable window resize it
    // instead of moving it.
    if (region == HitNone) {
        const QPoint local = m_widget->mapFromGlobal(globalPos);
        const int bottom = m_captionLayout ? m_captionLayout->geometry().bottom() : 0;
        region = local.y() < bottom ? HitCaption : HitClient;
    }
    if (store)
        m_hitRegion = region;
    if (applyCursor)
        m_widget->setCursor(cursorFor(region));
}

// Moves the edges named by m_hitRegion to the pointer and leaves the others where they are. The
// region is tested bit by bit, so a corner moves two edges only if its value combines both edge
// bits.
void WindowHandler::resizeTo(const QPoint& pos)
{
    const QRect frame = m_widget->frameGeometry();
    int left = frame.left(), top = frame.top(), right = frame.right(), bottom = frame.bottom();
    const bool minHeight = frame.height() <= m_widget->minimumHeight();
    const bool maxHeight = frame.height() >= m_widget->maximumHeight();
    const bool minWidth = frame.width() <= m_widget->minimumWidth();
    const bool maxWidth = frame.width() >= m_widget->maximumWidth();

    // An edge at the minimum size may only move outward, at the maximum only inward.
    if (m_hitRegion & HitTop)
        top = minHeight ? std::min(pos.y(), top) : maxHeight ? std::max(pos.y(), top) : pos.y();
    if (m_hitRegion & HitBottom)
        bottom = minHeight ? std::max(pos.y(), bottom) : maxHeight ? std::min(pos.y(), bottom) : pos.y();
    if (m_hitRegion & HitLeft)
        left = minWidth ? std::min(pos.x(), left) : maxWidth ? std::max(pos.x(), left) : pos.x();
    if (m_hitRegion & HitRight)
        right = minWidth ? std::max(pos.x(), right) : maxWidth ? std::min(pos.x(), right) : pos.x();
    // The edges were read from the frame but are written as geometry; the two agree only because
    // the window has no native frame.
    m_widget->setGeometry(QRect(QPoint(left, top), QPoint(right, bottom)));
}

// Returns false for mouse and activation events, so the window still handles them itself. Only a
// window state change can be stopped here.
bool WindowHandler::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_widget || watched != m_widget)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            hitTestAt(mouse->globalPos(), true, true);
            // The offset keeps the grabbed point under the pointer: with the frame at (200, 100)
            // and a press at (250, 110) it is (50, 10), and a move to (300, 150) puts the window
            // at (250, 140).
            if (m_hitRegion != HitNone)
                m_dragOffset = mouse->globalPos() - m_widget->frameGeometry().topLeft();
        }
        return false;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->buttons() & Qt::LeftButton) {
            if (m_widget->isFullScreen())
                return false;
            // Uses the region stored at the press instead of testing again, so a fast drag that
            // leaves the edge band keeps hold of the same edge.
            if (m_hitRegion == HitCaption)
                m_widget->move(mouse->globalPos() - m_dragOffset);
            else if (m_hitRegion != HitNone && m_hitRegion != HitClient)
                resizeTo(mouse->globalPos());
        } else {
            hitTestAt(mouse->globalPos(), false, true);
        }
        return false;
    }
    case QEvent::MouseButtonRelease: {
        // Refreshes the cursor for the place of release before the region is cleared, which ends
        // the drag.
        if (m_hitRegion != HitNone)
            hitTestAt(static_cast<QMouseEvent*>(event)->globalPos(), false, true);
        m_hitRegion = HitNone;
        return false;
    }
    case QEvent::Show:
        m_widget->setAttribute(Qt::WA_Mapped);
        return false;
    case QEvent::WindowActivate:
        CGroupPushButton::setActivedByGroupID(groupId(), true);
        return false;
    case QEvent::WindowDeactivate:
        CGroupPushButton::setActivedByGroupID(groupId(), false);
        return false;
    case QEvent::WindowStateChange:
        // onWindowStateChange uses m_captionLayout without a check of its own, so this test has to
        // stay.
        return m_captionLayout ? onWindowStateChange(static_cast<QWindowStateChangeEvent*>(event)->oldState()) : false;
    default:
        return false;
    }
}

bool WindowHandler::onWindowStateChange(Qt::WindowStates oldState)
{
    CGroupPushButton::setHoverdByGroupID(groupId(), false);
    const bool fullScreen = m_widget->isFullScreen();
    // Saved only on entry. A later change within full screen would otherwise overwrite the state
    // that leaveFullScreen goes back to.
    if (fullScreen && !(oldState & Qt::WindowFullScreen))
        m_stateBeforeFullScreen = oldState;
    if (m_leaveFullScreen)
        m_leaveFullScreen->setEnabled(fullScreen);
    if (m_edgeTimer) {
        // Each state change starts the reveal logic afresh, so a caption revealed earlier or a
        // half-finished count does not carry over.
        m_captionRevealed = false;
        m_edgePolls = 0;
        if (fullScreen)
            m_edgeTimer->start();
        else
            m_edgeTimer->stop();
    }
    HideTitleBarUsingOC(m_widget, m_framelessFlags, !fullScreen);
    QWidget* captionBar = m_captionLayout->parentWidget();
    if (!captionBar || !m_rootLayout)
        return false;
    // The caption may already be back in the layout through revealCaption, so its actual position
    // decides.
    const bool captionFirst = m_rootLayout->count() > 0 && m_rootLayout->itemAt(0)->widget() == captionBar;
    if (!fullScreen) {
        if (!captionFirst) {
            m_rootLayout->insertWidget(0, captionBar);
            captionBar->show();
        }
        // True ends the event in the filter, and the window's own handler does not see it. Changes
        // into full screen return false and are passed on.
        return true;
    }
    if (captionFirst) {
        m_rootLayout->removeWidget(captionBar);
        captionBar->hide();
    }
    return false;
}

void HideTitleBarUsingOC(QWidget* window, unsigned int, bool)
{
    // No native title bar to hide here: the window is frameless and draws its own caption buttons.
    if (!window)
        return;
    if (!(window->windowFlags() & Qt::FramelessWindowHint))
        window->setWindowFlags(window->windowFlags() | Qt::FramelessWindowHint);
}

QString windowCaptureFolder()
{
    // The shared temporary folder is open to every user: captures go into a folder only we can enter.
    const QString folder
        = QString::fromStdString(macos::temporaryPath()) + QStringLiteral("/lumovenxo-") + QString::number(getuid());
    const QByteArray native = QFile::encodeName(folder);
    // An existing entry is accepted for now; the checks below decide whether it can be used.
    if (mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return QString();
    // O_NOFOLLOW refuses a symbolic link in the last path component and O_DIRECTORY anything but a
    // folder. The checks then run on the opened descriptor, so they concern the very object that
    // was opened.
    const int fd = open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return QString();
    struct stat st = {};
    // The mask 077 covers the group and other permissions: 0700 & 077 is 0 and passes, 0755 & 077
    // is 055 and fails.
    const bool safe = fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
    close(fd);
    return safe ? folder : QString();
}

// Returns true once the image is written. For a non-null window path is filled in even on failure,
// so it names a finished file only when the result is true.
bool captureWindowAndSaveToFile(QWindow* window, QString& path)
{
    if (!window) {
        CLocalLog::ShareInstance()->log(QStringLiteral("capture window image failed! (Window id is null)"));
        return false;
    }
    const QString folder = windowCaptureFolder();
    // Without a private folder the shared one serves just to fill in path; the function returns
    // before anything is written there.
    path = (folder.isEmpty() ? QString::fromStdString(macos::temporaryPath()) : folder) + QDir::separator()
        + Util_GetTemporaryFileName(QStringLiteral(".jpg"), QString());
    if (folder.isEmpty()) {
        CLocalLog::ShareInstance()->log(QStringLiteral("capture window image failed! (No private temporary folder)"));
        return false;
    }
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const QPixmap image = screen ? screen->grabWindow(window->winId()) : QPixmap();
    if (image.isNull()) {
        CLocalLog::ShareInstance()->log(QStringLiteral("capture window image failed! (Can't capture window image)"));
        return false;
    }
    QFile file(path);
    // NewOnly makes the open fail if the name is already taken, so an existing file is not
    // overwritten.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        CLocalLog::ShareInstance()->log(
            QStringLiteral("capture window image failed! (Failed to create CGImageDestination)"));
        return false;
    }
    // The format is named explicitly because an image saved to a device has no file extension to
    // derive it from.
    if (!image.save(&file, "JPEG")) {
        CLocalLog::ShareInstance()->log(QStringLiteral("capture window image failed! (Failed to write image data)"));
        return false;
    }
    return true;
}
