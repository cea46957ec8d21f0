#include "HelpInfoWidget.h"

#include <QHBoxLayout>
#include <QLabel>

HelpInfoWidget::HelpInfoWidget(QWidget* parent)
    : QWidget(parent)
    , m_text(new QLabel(this))
{
    m_text->setStyleSheet(QStringLiteral("color: rgb(247, 120, 69);"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_text);
}

void HelpInfoWidget::setLabelText(const QString& text)
{
    m_text->setText(text);
}

void HelpInfoWidget::setTextTickerVisible(bool visible)
{
    m_text->setVisible(visible);
}
