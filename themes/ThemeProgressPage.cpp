/*
 * Stores the latest percentage and schedules a repaint, which draws a translucent black veil with
 * the number centred in white on it.
 */
#include "ThemeProgressPage.h"

#include <QPainter>

ThemeProgressPage::ThemeProgressPage(QWidget* parent)
    : QWidget(parent)
{ }

void ThemeProgressPage::setProgressValue(int value)
{
    m_progress = value;
    update();
}

void ThemeProgressPage::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 150));
    p.setPen(Qt::white);
    p.drawText(rect(), Qt::AlignCenter, QStringLiteral("%1%").arg(m_progress));
}
