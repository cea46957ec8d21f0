/*
 * Shows a fixed notice: the constructor centres one label between stretches, and paintEvent draws
 * the veil that lies behind it.
 */
#include "ForbidTheme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

ForbidTheme::ForbidTheme(QWidget* parent)
    : QWidget(parent)
    , m_label(new QLabel(this))
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setFixedSize(260, 40);
    m_label->setStyleSheet(QStringLiteral("font-size:14px;color:white;"));
    m_label->setText(QStringLiteral("换肤功能只能在课前或者课后使用哦~"));
    m_label->adjustSize();
    m_label->setFixedHeight(20);

    auto* row = new QHBoxLayout(this);
    row->addStretch();
    auto* column = new QVBoxLayout();
    column->addStretch();
    column->addWidget(m_label);
    column->addStretch();
    row->addLayout(column);
    row->addStretch();
}

QString ForbidTheme::text() const
{
    return m_label->text();
}

void ForbidTheme::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter p(this);
    p.setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing);
    p.setPen(Qt::transparent);
    QColor veil(Qt::black);
    veil.setAlphaF(0.2);
    p.setBrush(veil);
    QPainterPath clip;
    // The clip rounds by 8 pixels, but with RelativeSize the radii below are percentages of half
    // of each side: 8% of 130 and of 20, about 10.4 by 1.6 pixels. What shows is the area inside
    // both shapes.
    clip.addRoundedRect(rect(), 8, 8);
    p.setClipPath(clip);
    p.drawRoundedRect(rect(), 8, 8, Qt::RelativeSize);
}
