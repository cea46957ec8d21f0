#include "MVPClassWidget.h"

#include "CustomMvpPushButton.h"

#include <QLabel>
#include <QVBoxLayout>

MVPClassWidget::MVPClassWidget(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("MVPClassWidget"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#MVPClassWidget { background-color: rgb(255, 255, 255); }"));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("今日课程"), this);
    title->setObjectName(QStringLiteral("lblTitle"));
    title->setStyleSheet(QStringLiteral("font-size: 20px; color: #212121;"));
    title->setAlignment(Qt::AlignCenter);
    auto* back = new CustomMvpPushButton(this);
    back->setObjectName(QStringLiteral("btnBack"));
    back->setText(QStringLiteral("返回"));
    back->setCursor(Qt::PointingHandCursor);
    layout->addStretch();
    layout->addWidget(title);
    layout->addWidget(back, 0, Qt::AlignHCenter);
    layout->addStretch();
    connect(back, &QPushButton::clicked, this, &MVPClassWidget::signal_MVPClassBackBtnClicked);
}
