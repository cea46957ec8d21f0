#include "QVolumeProgressBar.h"

#include <QPainter>

QVolumeProgressBar::QVolumeProgressBar(QWidget* parent)
    : QProgressBar(parent)
{ }

void QVolumeProgressBar::paintEvent(QPaintEvent*)
{
    if (minimum() >= maximum())
        return;
    float level = static_cast<float>(value() - minimum()) / static_cast<float>(maximum() - minimum());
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
