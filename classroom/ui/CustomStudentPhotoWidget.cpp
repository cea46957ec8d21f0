#include "CustomStudentPhotoWidget.h"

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
}

void CustomStudentPhotoWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QPixmap picture(m_photoName);
    const int a = width() / 2;
    const int b = height() / 2;
    const int s = std::min(a, b);
    const QRect square(a - s, b - s, 2 * s, 2 * s);
    QPainterPath circle;
    circle.addEllipse(square);
    painter.setClipPath(circle);
    painter.drawPixmap(square, picture);
}
