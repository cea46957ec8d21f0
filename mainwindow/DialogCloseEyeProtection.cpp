/*
 * Lays out the shared offer form with one button at the bottom and one close button at the top.
 * Only the bottom button announces a choice.
 */
#include "DialogCloseEyeProtection.h"

#include "EyeProtectionOfferForm.h"
#include "MainWindow.h"

DialogCloseEyeProtection::DialogCloseEyeProtection(QWidget* parent)
    : CDialogBase(parent)
{
    auto* v = new QVBoxLayout(this);
    mTopClose = EyeProtectionOfferForm::buildTop(this, v, QStringLiteral("btn_top_close"));
    v->addStretch();
    v->addSpacing(40);
    mBottomClose = EyeProtectionOfferForm::pictureButton(
        this, QStringLiteral("btn_bottom_close"), QStringLiteral("btn_close"), true);
    v->addWidget(mBottomClose, 0, Qt::AlignHCenter);
    v->addSpacing(40);

    setWindowFlags(windowFlags() | Qt::Tool | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    connect(mBottomClose, &QPushButton::clicked, this, [this] {
        // The signal goes out before close(), so directly connected receivers run while the dialog
        // is still open.
        emit signal_close();
        close();
    });
    // Closes without a signal, which leaves the setting as it is.
    connect(mTopClose, &QPushButton::clicked, this, &QWidget::close);
}

DialogCloseEyeProtection::~DialogCloseEyeProtection() = default;

void DialogCloseEyeProtection::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    EyeProtectionOfferForm::paintBackground(this);
}

void DialogCloseEyeProtection::showEvent(QShowEvent* event)
{
    // Qt marks a widget visible before it sends the show event, so the mask is requested on
    // showing.
    if (isVisible())
        MainWindow::showAlphaLayoutMask(this, true);
    CDialogBase::showEvent(event);
}
