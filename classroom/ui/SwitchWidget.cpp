#include "SwitchWidget.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

SwitchWidget::SwitchWidget(QWidget* parent, QPushButton* anchor)
    : QWidget(parent)
    , m_anchor(anchor)
{
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("SwitchWidget {background-color: rgb(87, 59, 163); border-radius: 12px;} "
                                 "QLabel, QPushButton {color: #FFFFFF;}"));
    auto* column = new QVBoxLayout(this);
    column->addWidget(new QLabel(QStringLiteral("当前线路："), this));
    column->addWidget(new QLabel(QStringLiteral("极速模式"), this));
    auto* flash = new QPushButton(QStringLiteral("兼容模式"), this);
    flash->setFlat(true);
    column->addWidget(flash);
    connect(flash, &QPushButton::clicked, this, &SwitchWidget::signal_pushButton_Flash);
    adjustSize();
    hide();
}

void SwitchWidget::show()
{
    if (m_anchor && parentWidget()) {
        const QPoint below = m_anchor->mapTo(parentWidget(), QPoint(m_anchor->width(), m_anchor->height() + 8));
        move(below.x() - width(), below.y());
    }
    raise();
    QWidget::show();
    setFocus();
}
