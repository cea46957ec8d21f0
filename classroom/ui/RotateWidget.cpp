/*
 * Paints a pixmap turned and faded; the setters only store a value and ask for a repaint, and
 * paintEvent combines them.
 */
#include "RotateWidget.h"

#include <QPainter>

RotateWidget::RotateWidget(QWidget* parent)
    : QWidget(parent)
{ }

void RotateWidget::setRotationZ(int degrees)
{
    m_rotation = degrees;
    update();
}

void RotateWidget::setImage(const QPixmap& image)
{
    m_image = image;
    update();
}

void RotateWidget::setRecurvetionOpacity(double level)
{
    m_level = level;
    update();
}

void RotateWidget::paintEvent(QPaintEvent*)
{
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.save();
    // Level 0 gives 0.5, level 0.5 gives 0.75 and level 1 gives 1.0.
    painter.setOpacity(0.5 + 0.5 * m_level);
    const QRect r = rect();
    const int hw = (r.right() - r.left()) / 2;
    const int hh = (r.bottom() - r.top()) / 2;
    QTransform transform;
    // Read from the last call up: the centre moves to the origin, the turn is made there, and the
    // centre moves back. Without the two moves the image would swing about the top-left corner.
    transform.translate(hw, hh);
    transform.rotate(m_rotation, Qt::ZAxis);
    transform.translate(-hw, -hh);
    painter.setTransform(transform);
    painter.drawPixmap(QRect(0, 0, width(), height() - 10), m_image);
    painter.restore();
}
