/*
 * Turns a value into a count of lit bars and paints them through a cached image. Setters only
 * schedule an update; paintEvent() redraws the image when the count, the size or the pixel ratio
 * has changed, and otherwise just copies it.
 */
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
    // One below the minimum gives a negative level, hence no lit bar. The smallest int has nothing
    // below it, so there the value stays at the minimum.
    m_value = m_minimum > std::numeric_limits<int>::min() ? m_minimum - 1 : m_minimum;
    update();
}

void QVolumeProgressBar::paintEvent(QPaintEvent*)
{
    // An empty range draws nothing and would divide by zero below.
    if (m_minimum >= m_maximum)
        return;
    float level = static_cast<float>(m_value - m_minimum) / static_cast<float>(m_maximum - m_minimum);
    int lit = 0;
    // Each fifth of the range that is reached lights a bar. In 0 to 100, value 50 passes at 0.5,
    // 0.3 and 0.1 and lights three; value 0 still lights one.
    for (int i = 0; i < 5; ++i) {
        if (i > 0)
            level -= 0.2f;
        lit += level >= 0 ? 1 : 0;
        if (level < 0)
            break;
    }
    const qreal ratio = devicePixelRatioF();
    if (lit != m_pictureLit || m_picture.size() != size() * ratio || m_picture.devicePixelRatioF() != ratio) {
        ++m_renderCount;
        m_pictureLit = lit;
        m_picture = QImage(size() * ratio, QImage::Format_ARGB32_Premultiplied);
        m_picture.setDevicePixelRatio(ratio);
        m_picture.fill(Qt::transparent);
        QPainter painter(&m_picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        for (int i = 0; i < 5; ++i) {
            painter.setBrush(i < lit ? QColor(28, 222, 27) : QColor(28, 222, 27, 100));
            // Bars are 4 high with gaps of 4, counted from the bottom, so five need a height of
            // 36.
            painter.drawRoundedRect(QRectF(0, height() - 4 - 8 * i, 12, 4), 2, 2);
        }
    }
    QPainter(this).drawImage(0, 0, m_picture);
}
