/*
 * Paints a see-through yellow layer over its whole area and takes no part in mouse handling.
 */
#include "EyeProtectionBackground.h"

#include <QColor>
#include <QPainter>

EyeProtectionBackground::EyeProtectionBackground(QWidget* parent)
    : QDialog(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    // This call replaces the dialog's default flags; the next one adds the tool-tip window type,
    // which makes it a separate window even with a parent.
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setWindowFlags(windowFlags() | Qt::ToolTip);
}

EyeProtectionBackground::~EyeProtectionBackground() = default;

void EyeProtectionBackground::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    QColor tint(QStringLiteral("#f8f400"));
    tint.setAlphaF(0.18);
    painter.setBrush(tint);
    // The default pen adds one pixel to the width and height, so the minus one keeps the right and
    // bottom edges inside the widget.
    painter.drawRect(0, 0, width() - 1, height() - 1);
}
