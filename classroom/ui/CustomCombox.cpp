/*
 * Opens the list popup over the box itself and shifts it to stay within the screen's available
 * area. QComboBox::showPopup() opens the popup first, then popupGeometry() works out the rectangle
 * it is moved to.
 */
#include "CustomCombox.h"

#include <QFrame>
#include <QGuiApplication>
#include <QListView>
#include <QScreen>
#include <QTimer>
#include <QWindow>

CustomCombox::CustomCombox(QWidget* parent)
    : QComboBox(parent)
{
    setView(new QListView(this));
    QTimer::singleShot(0, this, [this] {
        QWidget* popup = view()->window();
        popup->setWindowFlags(popup->windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
        popup->setAttribute(Qt::WA_TranslucentBackground);
    });
}

QRect CustomCombox::popupGeometry(
    const QRect& available, const QPoint& boxTopLeft, const QSize& boxSize, int popupHeight)
{
    QRect rect(boxTopLeft, QSize(boxSize.width(), popupHeight));
    if (rect.left() < available.left())
        rect.moveLeft(available.left());
    if (rect.right() > available.right())
        rect.moveRight(available.right());
    if (rect.top() < available.top())
        rect.moveTop(available.top());
    // A popup crossing the bottom edge ends level with the box instead. With the area's bottom at
    // 1079, a box at y 1000 and 30 high and a 200-pixel popup, the bottom moves to 1029 and the
    // top to 830.
    if (rect.bottom() > available.bottom())
        rect.moveBottom(boxTopLeft.y() + boxSize.height() - 1);
    return rect;
}

void CustomCombox::showPopup()
{
    QComboBox::showPopup();
    QFrame* container = findChild<QFrame*>();
    if (!container)
        return;
    QScreen* screen = nullptr;
    if (QWindow* handle = window()->windowHandle())
        screen = handle->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // QComboBox has placed the popup by now, so this overrides its position and width but keeps
    // its height.
    container->setGeometry(
        popupGeometry(screen->availableGeometry(), mapToGlobal(QPoint(0, 0)), size(), container->height()));
}
