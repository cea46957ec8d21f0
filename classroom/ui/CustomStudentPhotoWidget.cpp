/*
 * Paints a picture through a circular clip and keeps it between paints. setPhotoName() drops the
 * kept picture, and the next paint reads the new one.
 */
#include "CustomStudentPhotoWidget.h"

#include "ImageLimits.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <algorithm>

CustomStudentPhotoWidget::CustomStudentPhotoWidget(QWidget* parent)
    : QWidget(parent)
{ }

void CustomStudentPhotoWidget::setPhotoName(QString path)
{
    m_photoName = std::move(path);
    m_picture = QPixmap();
    m_pictureRead = false;
}

void CustomStudentPhotoWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    if (!m_pictureRead) {
        // Read once per picture, not at every paint of every chat row.
        m_picture = QPixmap::fromImage(ImageLimits::read(m_photoName));
        // Set even when nothing could be read, so a bad path is not retried at each paint.
        m_pictureRead = true;
    }
    const QPixmap& picture = m_picture;
    const int a = width() / 2;
    const int b = height() / 2;
    const int s = std::min(a, b);
    // A 100 x 60 widget gives s = 30 and a 60 x 60 square at (20, 0).
    const QRect square(a - s, b - s, 2 * s, 2 * s);
    QPainterPath circle;
    circle.addEllipse(square);
    painter.setClipPath(circle);
    painter.drawPixmap(square, picture);
}
