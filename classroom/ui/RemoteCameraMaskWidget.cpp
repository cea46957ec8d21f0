/*
 * Shows a name on a backdrop whose layout margins frame the text. The constructor sets up style
 * and margins once; a new name then only changes the text and the backdrop's size.
 */
#include "RemoteCameraMaskWidget.h"

#include "CachedStyledBackground.h"
#include "StaticTextLabel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>

RemoteCameraMaskWidget::RemoteCameraMaskWidget(QWidget* parent)
    : QWidget(parent)
    , m_backdrop(new QLabel(this))
    , m_name(new StaticTextLabel(m_backdrop))
{
    // The backdrop's style is its own: the name over it paints no background at each frame.
    m_backdrop->setObjectName(QStringLiteral("teacherNameBackdrop"));
    m_backdrop->setStyleSheet(
        QStringLiteral("#teacherNameBackdrop {background-color: rgba(0, 0, 0, 0.3);border-radius: 11px;}"));
    CachedStyledBackground::install(m_backdrop);
    auto* layout = new QHBoxLayout(m_backdrop);
    layout->setContentsMargins(11, 3, 11, 5);
    layout->addWidget(m_name);
    m_name->setTextFormat(Qt::PlainText); // the teacher's name is service data
    m_name->setStyleSheet(QStringLiteral("color: white;font: 14px;font-weight: 500;"));
    m_name->setFixedHeight(18);
}

void RemoteCameraMaskWidget::setTeacherName(QString name)
{
    m_name->setFont(QApplication::font());
    m_name->setText(name);
    m_name->adjustSize();
    // The layout margins are added back to the label's size: 11 + 11 = 22 across, 3 + 5 = 8 down.
    // With the fixed label height of 18 the backdrop is 26 high. A change of the margins must be
    // made here too.
    m_backdrop->setGeometry(16, 13, m_name->width() + 22, m_name->height() + 8);
}

QString RemoteCameraMaskWidget::teacherName() const
{
    return m_name->text();
}
