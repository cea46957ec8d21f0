/*
 * Lays out an icon and a text inside a push button in init(), whose click handler then swaps the
 * icon's style with the checked state.
 */
#include "HelpButtonIssue.h"

#include "ResourceNames.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>

HelpButtonIssue::HelpButtonIssue(QWidget* parent)
    : QPushButton(parent)
    , m_label(new QLabel(this))
    , m_icon(new QLabel(this))
{
    init();
}

HelpButtonIssue::~HelpButtonIssue() = default;

QString HelpButtonIssue::helpIconStyleSheet()
{
    return QStringLiteral("border-image:url(%1);").arg(QLatin1String(ResourceNames::HelpIssueMark));
}

QString HelpButtonIssue::tickedStyleSheet()
{
    return QStringLiteral("border-image:url(%1);").arg(QLatin1String(ResourceNames::TickMark));
}

// Runs once per button, and the constructor already does it: a second call would add another click
// connection and try to install a second layout.
void HelpButtonIssue::init()
{
    setStyleSheet(QStringLiteral("HelpButtonIssue {border-top:0px solid #AEA2CE;} "));
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(50);

    m_label->setFont(QApplication::font());
    m_label->setTextFormat(Qt::PlainText); // issue texts are service data
    m_label->setStyleSheet(QStringLiteral("QLabel {font:14px; color: #FFFFFF; font-weight:400;};"));
    m_label->adjustSize();
    m_label->setAlignment(Qt::AlignVCenter);

    m_icon->setFixedSize(16, 16);
    m_icon->setStyleSheet(helpIconStyleSheet());

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 0, 10);
    row->setSpacing(10);
    row->setAlignment(Qt::AlignVCenter);
    row->addWidget(m_icon);
    row->addWidget(m_label);

    // clicked follows a user's click or click(), not setChecked(), so code that sets the state
    // itself has to restyle tickIcon() as well.
    connect(this, &QPushButton::clicked, this,
        [this](bool checked) { m_icon->setStyleSheet(checked ? tickedStyleSheet() : helpIconStyleSheet()); });
}
