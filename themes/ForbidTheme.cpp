#include "ForbidTheme.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

ForbidTheme::ForbidTheme(QWidget* parent)
    : QWidget(parent)
    , m_label(new QLabel(this))
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(260, 40);
    QFont font = QApplication::font();
    font.setPixelSize(14);
    m_label->setFont(font);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setStyleSheet(QStringLiteral("color:#FFFFFF;"));
    m_label->setText(QStringLiteral("换肤功能只能在课前或者课后使用哦~"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_label);
}

QString ForbidTheme::text() const
{
    return m_label->text();
}

void ForbidTheme::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 160));
    p.drawRoundedRect(rect(), 20, 20);
}
