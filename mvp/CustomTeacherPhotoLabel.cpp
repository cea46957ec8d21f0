/*
 * Draws a pixmap scaled into a circle over a faint disc that fills the label; setPhoto stores the
 * pixmap and schedules the repaint in which paintEvent shows it.
 */
#include "CustomTeacherPhotoLabel.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

CustomTeacherPhotoLabel::CustomTeacherPhotoLabel(QWidget* parent)
    : QLabel(parent)
{ }

void CustomTeacherPhotoLabel::setPhoto(const QPixmap& photo)
{
    m_photo = photo;
    update();
}

void CustomTeacherPhotoLabel::paintEvent(QPaintEvent* event)
{
    const int w = width();
    const int h = height();
    const int r = w / 2;
    const int s = h / 2;
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);
    painter.setOpacity(0.2);
    painter.setBrush(QColor(QStringLiteral("#3DCCCC")));
    painter.drawEllipse(0, 0, w, h);
    painter.setOpacity(1.0);
    if (m_photo.isNull())
        return;
    QPainterPath circle;
    // Halving and doubling rounds odd sizes down: a width of 61 clips to 2 * 30 - 12 = 48 pixels,
    // while the photo is drawn 49 wide.
    circle.addEllipse(6, 6, 2 * r - 12, 2 * s - 12);
    painter.setClipPath(circle, Qt::IntersectClip);
    painter.drawPixmap(QRect(6, 6, w - 12, h - 12), m_photo);
}
