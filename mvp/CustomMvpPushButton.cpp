/*
 * Restyles a button as the mouse acts on it: each handler lets QPushButton process the event
 * first, then replaces the whole style sheet. Until the first such event the button keeps its
 * default look.
 */
#include "CustomMvpPushButton.h"

CustomMvpPushButton::CustomMvpPushButton(QWidget* parent)
    : QPushButton(parent)
{ }

// Differs from the released style only in its lighter text, grey 151 instead of 116.
const char* CustomMvpPushButton::pressedStyle()
{
    return "font-size: 16px;font-weight: 400;color:rgba(151,151,151,1);background-color: rgba(228,228,228,1);"
           "border: none;";
}

const char* CustomMvpPushButton::releasedStyle()
{
    return "font-size: 16px;font-weight: 400;color:rgba(116,116,116,1);background-color: rgba(228,228,228,1);"
           "border: none;";
}

// Sets no background colour, so the grey of the other two styles disappears.
const char* CustomMvpPushButton::leftStyle()
{
    return "font-size: 16px;font-weight: 400;color:rgba(135,135,135,1);border: none;";
}

void CustomMvpPushButton::mousePressEvent(QMouseEvent* event)
{
    QPushButton::mousePressEvent(event);
    setStyleSheet(QString::fromLatin1(pressedStyle()));
}

void CustomMvpPushButton::mouseReleaseEvent(QMouseEvent* event)
{
    QPushButton::mouseReleaseEvent(event);
    setStyleSheet(QString::fromLatin1(releasedStyle()));
}

void CustomMvpPushButton::enterEvent(QEvent* event)
{
    QPushButton::enterEvent(event);
    // Hovering and releasing share one style.
    setStyleSheet(QString::fromLatin1(releasedStyle()));
}

void CustomMvpPushButton::leaveEvent(QEvent* event)
{
    QPushButton::leaveEvent(event);
    setStyleSheet(QString::fromLatin1(leftStyle()));
    setFlat(true);
}
