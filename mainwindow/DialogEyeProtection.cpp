/*
 * Builds the shared offer form with two picture buttons side by side and a close button at the
 * top. Each picture button emits its own signal and then closes the dialog, while the close button
 * emits neither. The dialog changes no setting itself.
 */
#include "DialogEyeProtection.h"

#include "EyeProtectionOfferForm.h"
#include "MainWindow.h"

DialogEyeProtection::DialogEyeProtection(QWidget* parent)
    : CDialogBase(parent)
{
    auto* v = new QVBoxLayout(this);
    mClose = EyeProtectionOfferForm::buildTop(this, v, QStringLiteral("btn_close"));
    v->addStretch();
    v->addSpacing(30);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(0);
    // The fixed parts of the row add up to 530 pixels: 60 + 180 + 50 + 180 + 60.
    buttons->addSpacing(60);
    // Makes a fixed 180 by 70 cell whose margins of 10 leave 160 by 50 for the button centred in
    // it.
    const auto holder = [this](const QString& name) {
        auto* w = new QWidget(this);
        w->setObjectName(name);
        w->setFixedSize(180, 70);
        auto* l = new QVBoxLayout(w);
        l->setContentsMargins(10, 10, 10, 10);
        return w;
    };
    QWidget* left = holder(QStringLiteral("verticalWidget_2"));
    mLeft = EyeProtectionOfferForm::pictureButton(left, QStringLiteral("btn_left"), QStringLiteral("btn_try"), false);
    left->layout()->addWidget(mLeft);
    left->layout()->setAlignment(mLeft, Qt::AlignCenter);
    buttons->addWidget(left);
    buttons->addSpacing(50);
    QWidget* right = holder(QStringLiteral("verticalWidget_3"));
    mRight = EyeProtectionOfferForm::pictureButton(
        right, QStringLiteral("btn_right"), QStringLiteral("btn_default"), true);
    right->layout()->addWidget(mRight);
    right->layout()->setAlignment(mRight, Qt::AlignCenter);
    buttons->addWidget(right);
    buttons->addSpacing(60);
    v->addLayout(buttons);
    v->addSpacing(50);

    setWindowFlags(windowFlags() | Qt::Tool | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    connect(mLeft, &QPushButton::clicked, this, [this] {
        // The choice is announced first, so a direct receiver finishes before the dialog closes.
        emit signal_clickedBtnLeft();
        close();
    });
    connect(mRight, &QPushButton::clicked, this, [this] {
        emit signal_clickedBtnRight();
        close();
    });
    connect(mClose, &QPushButton::clicked, this, &QWidget::close);
}

DialogEyeProtection::~DialogEyeProtection() = default;

void DialogEyeProtection::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    EyeProtectionOfferForm::paintBackground(this);
}

void DialogEyeProtection::showEvent(QShowEvent* event)
{
    // Already true inside a show event, since Qt sets the visible state first; the mask is
    // requested before the base class handles the event.
    if (isVisible())
        MainWindow::showAlphaLayoutMask(this, true);
    CDialogBase::showEvent(event);
}
