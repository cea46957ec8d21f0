/*
 * Lays a pill-shaped caption over each of the popup's two mode buttons and moves the highlight
 * between them by swapping two style sheets. A click on the compatible button restyles both
 * captions and the form's label, then passes the choice on as the popup's own signal.
 */
#include "SwitchWidget.h"

#include "Ui_SwitchWidget.h"

#include <QDebug>

namespace {

QLabel* modeLabel(QPushButton* button, const QString& text, const QString& style)
{
    auto* label = new QLabel(text, button);
    // The style sheets' radius of 15 is half of this height of 30, so the highlight gets fully
    // round ends; change both together.
    label->setFixedSize(130, 30);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(style);
    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    row->addWidget(label);
    row->addStretch();
    return label;
}

} // namespace

SwitchWidget::SwitchWidget(QWidget* parent, QPushButton* anchor)
    : DialogHelpBase(parent, anchor)
    , ui(new Ui_SwitchWidget)
{
    // The buttons exist only after this call, so the captions and the connection must follow it.
    ui->setupUi(this);
    m_fastLabel = modeLabel(ui->pushButton_na, QStringLiteral("极速模式"), selectedStyleSheet());
    m_compatibleLabel = modeLabel(ui->pushButton_Flash, QStringLiteral("兼容模式"), unselectedStyleSheet());
    connect(ui->pushButton_Flash, &QPushButton::clicked, this, &SwitchWidget::slot_pushButton_Flash);
}

SwitchWidget::~SwitchWidget()
{
    delete ui;
}

QString SwitchWidget::selectedStyleSheet()
{
    return QStringLiteral("background-color:rgba(40,36,80,0.4);border-radius:15px;font-size:16px;font-weight:400;"
                          "color:rgba(255,255,255,1)");
}

QString SwitchWidget::unselectedStyleSheet()
{
    return QStringLiteral("background-color:transparent;border-radius:15px;font-size:16px;font-weight:400;"
                          "color:rgba(255,255,255,1)");
}

void SwitchWidget::show()
{
    // Placed before it is shown, so it does not appear at its old position first.
    autoReposPosition();
    CDialogBase::show();
    setFocus(Qt::ActiveWindowFocusReason);
}

void SwitchWidget::slot_pushButton_Flash()
{
    ui->label->setText(QStringLiteral("兼容模式"));
    m_fastLabel->setStyleSheet(unselectedStyleSheet());
    m_compatibleLabel->setStyleSheet(selectedStyleSheet());
    // Sent last, so a directly connected receiver already finds the popup showing the compatible
    // mode.
    emit signal_pushButton_Flash();
    qDebug() << "-------1";
}
