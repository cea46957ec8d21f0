/*
 * Draws a rounded outline, 4 pixels wide and unfilled, around m_roundedRect.
 */
#include "WidgetMainArea.h"

#include <QPaintEvent>
#include <QPainter>

WidgetMainArea::WidgetMainArea(QWidget* parent)
    : QWidget(parent)
{ }

void WidgetMainArea::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setPen(QPen(m_frameColor, 4));
    painter.setBrush(Qt::NoBrush);
    const QRect& r = m_roundedRect;
    // The pen is centred on its path, so moving out by half its width, 2, puts the inner edge on
    // the rectangle's left and top.
    painter.drawRoundedRect(QRect(r.left() - 2, r.top() - 2, r.width() + 4, r.height() + 3), 21, 21);
}
