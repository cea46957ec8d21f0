/*
 * Draws a borderless white bubble with an upward tip on a widget.
 */
#include "MvpBubble.h"

#include <QPainter>
#include <QPolygon>
#include <QWidget>

void MvpBubble::paint(QWidget* widget, int tipLeft)
{
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 255));
    painter.drawRoundedRect(QRect(0, 6, widget->width(), widget->height() - 6), 18, 18);
    // The tip's base at y 12 reaches 6 px into the body, leaving no gap.
    const QPoint tip[] = { QPoint(tipLeft, 12), QPoint(tipLeft + 12, 0), QPoint(tipLeft + 24, 12) };
    painter.drawPolygon(tip, 3);
}
