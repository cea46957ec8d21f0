#include "ClassVideoWidget.h"

#include <QPainter>

ClassVideoWidget::ClassVideoWidget(QWidget* parent)
    : QWidget(parent)
{ }

ClassVideoWidget::~ClassVideoWidget()
{
    ClearVideoFrame();
}

void ClassVideoWidget::DisplayVideoFrameYUV(char*& picture, int width, int height)
{
    take(picture, width, height);
}

void ClassVideoWidget::DisplayVideoFrameRGB(char*& picture, int width, int height)
{
    take(picture, width, height);
}

void ClassVideoWidget::ClearVideoFrame()
{
    delete[] m_picture;
    m_picture = nullptr;
    m_width = 0;
    m_height = 0;
}

void ClassVideoWidget::take(char*& picture, int width, int height)
{
    ClearVideoFrame();
    m_picture = picture;
    picture = nullptr;
    m_width = width;
    m_height = height;
    update();
}

void ClassVideoWidget::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter(this).fillRect(rect(), Qt::black);
}
