/*
 * Shows a note over a full-size background picture, with one button whose click is passed on as
 * signal_btnEnterClassroom. The note lives in the form's textEdit, which ShowLayout_Loginotice
 * writes and note() reads back. The dialog does not close itself on the click, so that is left to
 * the receiver.
 */
#include "DialogUrgentMode.h"

#include "MvpResources.h"
#include "Ui_DialogUrgentMode.h"

#include <QPainter>

DialogUrgentMode::DialogUrgentMode(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui_DialogUrgentMode>())
{
    MvpResources::init();
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::Tool);
    setAttribute(Qt::WA_TranslucentBackground);
    connect(ui->btn_enterClassroom, &QPushButton::clicked, this, &DialogUrgentMode::signal_btnEnterClassroom);
    setPushbuttonTristate();
}

// Defined here, where Ui_DialogUrgentMode is complete, because unique_ptr needs the full type to
// delete it.
DialogUrgentMode::~DialogUrgentMode() = default;

void DialogUrgentMode::ShowLayout_Loginotice(QString note)
{
    ui->textEdit->setText(note);
}

QString DialogUrgentMode::note() const
{
    return ui->textEdit->text();
}

void DialogUrgentMode::setPushbuttonTristate()
{
    ui->btn_enterClassroom->setBtnParameter(
        { QStringLiteral("border-image: url(:/new/icon/image/MVP/btn_goToClass_normal.png)"),
            QStringLiteral("border-image: url(:/new/icon/image/MVP/btn_goToClass_hover.png)"),
            QStringLiteral("border-image: url(:/new/icon/image/MVP/btn_goToClass_click.png)"), QSize(200, 50),
            QSize(210, 52) });
    ui->btn_enterClassroom->setDropShadowEffect();
}

void DialogUrgentMode::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.drawPixmap(rect(), QPixmap(QStringLiteral(":/new/icon/image/MVP/DialogUrgentMode.png")));
}

void DialogUrgentMode::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Each show sets the button up again, so setPushbuttonTristate has to bear repeated calls.
    setPushbuttonTristate();
}
