/*
 * Centres two fixed-size labels in a button between equal stretches, and leaves the button's own
 * icon and text unused.
 */
#include "LocalCameraPushButton.h"

#include "ResourceNames.h"

#include <QHBoxLayout>
#include <QLabel>

LocalCameraPushButton::LocalCameraPushButton(QWidget* parent, QSize iconSize, QSize textSize)
    : QPushButton(parent)
    , m_icon(new QLabel(this))
    , m_text(new QLabel(this))
    , m_iconSize(iconSize)
    , m_textSize(textSize)
{
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch();
    m_icon->setFixedSize(iconSize);
    layout->addWidget(m_icon);
    layout->addSpacing(8);
    m_text->setFixedSize(textSize);
    m_text->setStyleSheet(QStringLiteral("font:12px; font-weight: 500; color: #FFFFFF;"));
    m_text->setTextFormat(Qt::PlainText);
    layout->addWidget(m_text);
    layout->addStretch();
    // The labels cover part of the button, so they let mouse events through to it.
    for (QLabel* label : { m_icon, m_text }) {
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setAttribute(Qt::WA_InputMethodTransparent);
    }
}

// border-image stretches the picture to the icon label's fixed size.
void LocalCameraPushButton::setImage(QString name)
{
    m_icon->setStyleSheet(
        QStringLiteral("border-image: url(%1%2)").arg(QLatin1String(ResourceNames::LocalVideoFolder), name));
    m_icon->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

// Hides the base class's non-virtual setText(): a call through a QPushButton pointer would set the
// button's own caption instead. The label does not grow, so the text has to fit the constructor's
// textSize.
void LocalCameraPushButton::setText(QString text)
{
    m_text->setText(text);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}
