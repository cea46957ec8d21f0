#include "QVolumeProgressBar.h"

#include <QPainter>

#include <algorithm>
#include <limits>

QVolumeProgressBar::QVolumeProgressBar(QWidget* parent)
    : QWidget(parent)
{ }

void QVolumeProgressBar::setRange(int minimum, int maximum)
{
    m_minimum = minimum;
    m_maximum = std::max(minimum, maximum);
    if (m_value < m_minimum || m_value > m_maximum)
        reset();
    update();
}

void QVolumeProgressBar::setValue(int value)
{
    if (value == m_value || value < m_minimum || value > m_maximum)
        return;
    m_value = value;
    update();
}

void QVolumeProgressBar::reset()
{
    m_value = m_minimum > std::numeric_limits<int>::min() ? m_minimum - 1 : m_minimum;
    update();
}

void QVolumeProgressBar::paintEvent(QPaintEvent*)
{
    if (m_minimum >= m_maximum)
        return;
    float level = static_cast<float>(m_value - m_minimum) / static_cast<float>(m_maximum - m_minimum);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(28, 222, 27));
    for (int i = 0; i < 5; ++i) {
        if (i > 0)
            level -= 0.2f;
        if (level < 0)
            painter.setBrush(QColor(28, 222, 27, 100));
        painter.drawRoundedRect(QRectF(0, height() - 4 - 8 * i, 12, 4), 2, 2);
    }
}
