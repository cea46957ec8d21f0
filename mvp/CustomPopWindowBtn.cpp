/*
 * Switches a button between stored looks as the mouse enters, presses, releases and leaves. The
 * handlers go through apply, which does nothing until setBtnParameter has supplied the looks.
 */
#include "CustomPopWindowBtn.h"

#include <QGraphicsDropShadowEffect>

CustomPopWindowBtn::CustomPopWindowBtn(QWidget* parent)
    : QPushButton(parent)
{
    setCursor(Qt::PointingHandCursor);
}

CustomPopWindowBtn::~CustomPopWindowBtn() = default;

void CustomPopWindowBtn::setBtnParameter(const parameter& value)
{
    m_parameter = value;
    // Set before apply, which returns early while the flag is false.
    m_hasParameter = true;
    apply(m_parameter.normalSize, m_parameter.normalStyle);
}

void CustomPopWindowBtn::setPushButtonSize(const QSize& size)
{
    setFixedSize(size);
}

void CustomPopWindowBtn::setDropShadowEffect()
{
    // The button takes ownership of the effect, and setting a new one deletes the previous one.
    auto* effect = new QGraphicsDropShadowEffect(this);
    effect->setBlurRadius(20);
    QColor color(QStringLiteral("#FF7400"));
    color.setAlphaF(0.5);
    effect->setColor(color);
    effect->setOffset(0, 4);
    setGraphicsEffect(effect);
}

void CustomPopWindowBtn::apply(const QSize& size, const QString& style)
{
    // Without this check, a mouse event would apply default sizes, which are invalid, and an empty
    // style.
    if (!m_hasParameter)
        return;
    setFixedSize(size);
    setStyleSheet(style);
}

void CustomPopWindowBtn::mousePressEvent(QMouseEvent* event)
{
    QPushButton::mousePressEvent(event);
    apply(m_parameter.normalSize, m_parameter.pressedStyle);
}

void CustomPopWindowBtn::mouseReleaseEvent(QMouseEvent* event)
{
    QPushButton::mouseReleaseEvent(event);
    // Release restores the hover style but not the hover size: with sizes 100 and 110, entering
    // gives 110, pressing 100, and releasing stays at 100 until the next enter.
    apply(m_parameter.normalSize, m_parameter.hoverStyle);
}

void CustomPopWindowBtn::enterEvent(QEvent* event)
{
    QPushButton::enterEvent(event);
    apply(m_parameter.hoverSize, m_parameter.hoverStyle);
}

void CustomPopWindowBtn::leaveEvent(QEvent* event)
{
    QPushButton::leaveEvent(event);
    apply(m_parameter.normalSize, m_parameter.normalStyle);
}
