/*
 * Paints an address bar, a title and a state line into a raster window, and can lay a web view's
 * native window over them as a child. The three setters store their text and schedule a repaint,
 * which paintEvent() carries out later. While a view is embedded, each resize is passed on both to
 * its window and to the callback given to embed(). The embedded wrapper belongs to this class, and
 * unembed() takes it out of the window tree before deleting it, as the destructor does too.
 */
#include "BrowserSurface.h"

#include <QFont>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPlatformSurfaceEvent>

namespace browla {

BrowserSurface::BrowserSurface(QWindow* parent)
    : QRasterWindow(parent)
{
    setFlags(Qt::FramelessWindowHint);
}

BrowserSurface::~BrowserSurface()
{
    unembed();
}

void BrowserSurface::setTitle(const QString& title)
{
    title_ = title;
    update();
}

void BrowserSurface::setAddress(const QString& url)
{
    address_ = url;
    update();
}

void BrowserSurface::setState(const QString& state)
{
    state_ = state;
    update();
}

void BrowserSurface::embed(quint64 nativeWindow, std::function<void(int, int)> resize)
{
    // A second embed() replaces the first, whose window and callback are given up before the new
    // ones are stored.
    unembed();
    embedded_ = QWindow::fromWinId(static_cast<WId>(nativeWindow));
    // Without a wrapper for the id nothing is stored, so hasEmbedded() stays false and the painted
    // text remains visible.
    if (!embedded_)
        return;
    resize_ = std::move(resize);
    embedded_->setParent(this);
    embedded_->installEventFilter(this);
    embedded_->setGeometry(0, 0, width(), height());
    // Reports the starting size here, since resizeEvent() runs for later changes and would leave
    // the view without its first size.
    if (resize_)
        resize_(width(), height());
    embedded_->show();
}

bool BrowserSurface::handToWindow(int key, int modifiers)
{
    QWindow* top = this;
    while (top->parent())
        top = top->parent();
    const auto mods = static_cast<Qt::KeyboardModifiers>(modifiers);
    QKeyEvent press(QEvent::KeyPress, key, mods);
    // Taken needs both delivery and acceptance; a plain QWindow ignores key presses, so an
    // unhandled key gives false. The release is sent either way, so the window sees a complete
    // keystroke.
    const bool taken = QCoreApplication::sendEvent(top, &press) && press.isAccepted();
    QKeyEvent release(QEvent::KeyRelease, key, mods);
    QCoreApplication::sendEvent(top, &release);
    return taken;
}

void BrowserSurface::unembed()
{
    if (!embedded_)
        return;
    // The members are cleared first, so an event raised by hiding or reparenting finds nothing
    // embedded and cannot call the old callback.
    QWindow* window = embedded_;
    embedded_ = nullptr;
    resize_ = nullptr;
    window->hide();
    window->setParent(nullptr);
    delete window;
}

bool BrowserSurface::eventFilter(QObject* watched, QEvent* event)
{
    // When our native window goes (a closed main window takes its whole tree), the X server would destroy the
    // web view's window with it while the view still draws into it: it leaves for the root window, hidden,
    // before its wrapper goes.
    if (watched == embedded_ && event->type() == QEvent::PlatformSurface
        && static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType()
            == QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed) {
        embedded_->hide();
        // embedded_ stays set here, because deleting the wrapper is left to unembed().
        embedded_->setParent(nullptr);
    }
    return QRasterWindow::eventFilter(watched, event);
}

void BrowserSurface::resizeEvent(QResizeEvent* event)
{
    QRasterWindow::resizeEvent(event);
    if (!embedded_)
        return;
    embedded_->setGeometry(0, 0, width(), height());
    if (resize_)
        resize_(width(), height());
}

QWindow* BrowserSurface::findWindow(void* windowId)
{
    const auto id = static_cast<WId>(reinterpret_cast<quintptr>(windowId));
    if (!id)
        return nullptr;
    for (QWindow* window : QGuiApplication::allWindows()) {
        // handle() is tested first because winId() would create a native window for a QWindow that
        // has none yet.
        if (window->handle() && window->winId() == id)
            return window;
    }
    return nullptr;
}

void BrowserSurface::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect area(0, 0, width(), height());
    painter.fillRect(area, QColor(0xF4, 0xF2, 0xFB));
    painter.fillRect(QRect(0, 0, width(), 48), QColor(0x43, 0x37, 0x98));

    QFont font = painter.font();
    font.setPixelSize(16);
    painter.setFont(font);
    painter.setPen(Qt::white);
    // Long addresses lose their middle, keeping host and ending readable. The margins are 16 on
    // each side, so a width of 300 leaves 268 for the text.
    painter.drawText(QRect(16, 0, width() - 32, 48), Qt::AlignVCenter | Qt::AlignLeft,
        painter.fontMetrics().elidedText(address_, Qt::ElideMiddle, width() - 32));

    font.setPixelSize(28);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(0x2B, 0x23, 0x66));
    painter.drawText(QRect(16, 64, width() - 32, 48), Qt::AlignVCenter | Qt::AlignLeft,
        title_.isEmpty() ? QStringLiteral("(untitled)") : title_);

    font.setPixelSize(14);
    font.setBold(false);
    painter.setFont(font);
    painter.setPen(QColor(0x6B, 0x66, 0x8A));
    painter.drawText(QRect(16, 116, width() - 32, 24), Qt::AlignVCenter | Qt::AlignLeft, state_);
}

} // namespace browla
