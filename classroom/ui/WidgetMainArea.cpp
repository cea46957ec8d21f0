#include "WidgetMainArea.h"

#include <QPainter>

WidgetMainArea::WidgetMainArea(QWidget* parent)
    : QWidget(parent)
{ }

void WidgetMainArea::setRoundedRect(QRect rect)
{
    m_rect = rect;
    update();
}

void WidgetMainArea::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    if (m_rect.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(m_frameColor, 4));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(m_rect.adjusted(-2, -2, 2, 2), 21, 21);
}
