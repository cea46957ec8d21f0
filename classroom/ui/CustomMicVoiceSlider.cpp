/*
 * Shows the slider's value in a small label while a mouse button is down: press fills and shows
 * it, move updates and shifts it, release hides it. Each handler also passes its event on to
 * QSlider.
 */
#include "CustomMicVoiceSlider.h"

#include <QLabel>
#include <QMouseEvent>

CustomMicVoiceSlider::CustomMicVoiceSlider(QWidget* parent)
    : QSlider(parent)
    , m_bubble(new QLabel(this))
{
    m_bubble->setFixedSize(20, 20);
    m_bubble->setAutoFillBackground(true);
    QPalette palette = m_bubble->palette();
    palette.setColor(QPalette::All, QPalette::Window, Qt::black);
    palette.setColor(QPalette::All, QPalette::WindowText, Qt::white);
    m_bubble->setPalette(palette);
    m_bubble->setAlignment(Qt::AlignCenter);
    m_bubble->setVisible(false);
    m_bubble->move(0, 0);
}

void CustomMicVoiceSlider::mousePressEvent(QMouseEvent* event)
{
    if (m_bubble->isHidden()) {
        m_bubble->setText(QString::number(value()));
        m_bubble->show();
    }
    QSlider::mousePressEvent(event);
    setCursor(Qt::ClosedHandCursor);
}

void CustomMicVoiceSlider::mouseMoveEvent(QMouseEvent* event)
{
    m_bubble->setText(QString::number(value()));
    const int range = maximum() - minimum();
    // An empty range would divide by zero, so the bubble then stays put. On a 0 to 100 slider 220
    // pixels wide, value 50 puts its left edge at (220 - 20) * 50 / 100 = 100.
    if (range != 0)
        m_bubble->move((width() - m_bubble->width()) * value() / range, 0);
    QSlider::mouseMoveEvent(event);
    setCursor(Qt::ClosedHandCursor);
}

void CustomMicVoiceSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_bubble->isVisible())
        m_bubble->hide();
    QSlider::mouseReleaseEvent(event);
    setCursor(Qt::OpenHandCursor);
}
