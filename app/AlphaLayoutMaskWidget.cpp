#include "AlphaLayoutMaskWidget.h"

#include <QPaintEvent>
#include <QPainter>

AlphaLayoutMaskWidget::AlphaLayoutMaskWidget(QWidget* parent)
    : QWidget(parent)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
}

void AlphaLayoutMaskWidget::setBackgroundColor(const QColor& color)
{
    m_backgroundColor = color;
    update();
}

void AlphaLayoutMaskWidget::setOpacity(double opacity)
{
    m_opacity = opacity;
    update();
}

void AlphaLayoutMaskWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.setOpacity(m_opacity);
    painter.setPen(Qt::transparent);
    painter.setBrush(m_backgroundColor);
    painter.fillRect(rect(), m_backgroundColor);
}
