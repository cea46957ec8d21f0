/*
 * Builds a fixed-height banner that paints its own pill behind an icon and a scrolling text. The
 * constructor nests both in an inner widget that the outer layout centres, so they stay together
 * when the banner grows wider. Text and visibility calls go straight to the ticker, while
 * paintEvent() works from the current size alone.
 */
#include "HelpInfoWidget.h"

#include "ClassHelpSendedTextTicker.h"
#include "ResourceNames.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

HelpInfoWidget::HelpInfoWidget(QWidget* parent)
    : QWidget(parent)
{
    auto* inner = new QWidget(this);
    m_ticker = new ClassHelpSendedTextTicker(inner);
    // The fixed width keeps the row's size independent of the text's length: 24 + 2 + 304 makes it
    // 330 wide.
    m_ticker->setFixedWidth(304);
    m_ticker->setColor(QColor(247, 120, 69));
    QFont font = QApplication::font();
    font.setPixelSize(14);
    m_ticker->setFont(font);
    m_icon = new QLabel(inner);
    m_icon->setFixedSize(24, 24);
    m_icon->setStyleSheet(QStringLiteral("border-image: url(%1)").arg(QLatin1String(ResourceNames::HelpAlarm)));

    auto* innerLayout = new QHBoxLayout(inner);
    innerLayout->setContentsMargins(0, 0, 0, 0);
    innerLayout->setSpacing(2);
    innerLayout->addWidget(m_icon, 0, Qt::AlignVCenter);
    innerLayout->addWidget(m_ticker, 0, Qt::AlignVCenter);

    auto* banner = new QHBoxLayout(this);
    banner->setContentsMargins(6, 6, 6, 6);
    banner->addWidget(inner, 0, Qt::AlignCenter);
    // The ticker still has a child's default height here (30), so the banner is 48 high.
    setFixedHeight(m_ticker->height() + 18);
}

HelpInfoWidget::~HelpInfoWidget() = default;

void HelpInfoWidget::setLabelText(const QString& text)
{
    m_ticker->setText(text);
}

void HelpInfoWidget::setTextTickerVisible(bool visible)
{
    m_ticker->setVisible(visible);
}

void HelpInfoWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    p.setPen(Qt::NoPen);
    const int h = height();
    p.setBrush(QColor(255, 194, 7));
    p.drawRoundedRect(rect(), h / 2, h / 2);
    // The second pill is inset by 3 on each side and leaves a rim of the first: at height 48 it is
    // 42 high.
    p.setBrush(QColor(255, 239, 212));
    p.drawRoundedRect(QRect(3, 3, width() - 6, h - 6), h / 2 - 2, h / 2 - 2);
}
