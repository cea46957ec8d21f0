/*
 * Builds the prompt that offers a new version and reports the user's button choice through
 * reportLog before closing. The constructor wires the buttons once; the three message setters then
 * change the texts and decide which buttons are visible. Painting and native window messages are
 * passed to windowHandler, which supplies the frame and the close button.
 */
#include "DialogUpdate.h"

#include "Ui_DialogUpdate.h"

#include <CGroupPushButton.h>
#include <ResourceNames.h>
#include <Util.h>
#include <WindowHandler.h>
#include <reportLog.h>

DialogUpdate::DialogUpdate(QWidget* parent)
    : CDialogBase(parent)
    , ui(new Ui_DialogUpdate)
{
    using namespace ResourceNames::Img;
    // setupUi must come first: it creates the root layout given to the handler and the widgets
    // used below.
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::WindowCloseButtonHint | Qt::Tool);
    windowHandler = new WindowHandler(this, ui->rootLayout, WindowHandler::AttachPopWindow);
    windowHandler->setWindowFramelessFlags(0, false);
    connect(windowHandler, &WindowHandler::closeClicked, this, [this] { close(); });

    setWidgetBackgroundImage(ui->label, tip_1);
    setWidgetBackgroundImage(ui->btnLater, btn_update_later_n, btn_update_later_n, btn_update_later_s);
    setWidgetBackgroundImage(ui->btnUpdate, btn_update_n, btn_update_n, btn_update_s);

    connect(ui->btnUpdate, &QPushButton::clicked, this, [this] {
        reportLog::qos(QStringLiteral("ui_upgrade_begin"), QString());
        accept();
    });
    connect(ui->btnLater, &QPushButton::clicked, this, [this] {
        reportLog::qos(QStringLiteral("ui_upgrade_cancel"), QStringLiteral("user click cancel"));
        reject();
    });
}

DialogUpdate::~DialogUpdate()
{
    delete ui;
}

// Shows the close and later buttons again and lets the spacer expand, so it also undoes an earlier
// setForceUpdateMessage. The msg text is accepted but not displayed.
void DialogUpdate::setUpdateMessage(QString version, QString msg)
{
    Q_UNUSED(msg);
    if (windowHandler->closeBtn())
        windowHandler->closeBtn()->show();
    ui->btnLater->show();
    const QSize hint = ui->horizontalSpacer_2->sizeHint();
    ui->horizontalSpacer_2->changeSize(hint.width(), 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    // A spacer that is already in a layout takes its new size only once the layout is invalidated.
    ui->horizontalLayout_2->invalidate();
    ui->lblVersion->setText(QStringLiteral("发现最新版本V %1版本，是否立即更新到").arg(version));
    ui->lblVersion2->setText(QStringLiteral("最新版本？"));
}

// Hides the close and later buttons, leaving the update button as the visible choice, and fixes
// the spacer so that it no longer stretches.
void DialogUpdate::setForceUpdateMessage(QString version, QString msg)
{
    Q_UNUSED(msg);
    if (windowHandler->closeBtn())
        windowHandler->closeBtn()->hide();
    ui->btnLater->hide();
    const QSize hint = ui->horizontalSpacer_2->sizeHint();
    ui->horizontalSpacer_2->changeSize(hint.width(), hint.height(), QSizePolicy::Fixed, QSizePolicy::Minimum);
    ui->horizontalLayout_2->invalidate();
    ui->lblVersion->setText(QStringLiteral("发现最新版本V %1版本，需要立即升级").arg(version));
    ui->lblVersion2->setText(QString());
}

// Starts from setUpdateMessage to get the close and later buttons back, then overwrites both
// labels, so that call has to stay first.
void DialogUpdate::setSystemPackageMessage(QString version)
{
    setUpdateMessage(version, QString());
    ui->btnUpdate->hide();
    // The one button stands centred: the gap between the two buttons goes too.
    if (QLayoutItem* gap = ui->horizontalLayout_2->itemAt(2); gap && gap->spacerItem())
        gap->spacerItem()->changeSize(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
    ui->horizontalLayout_2->invalidate();
    ui->btnLater->setText(QStringLiteral("知道了"));
    ui->lblVersion->setText(QStringLiteral("发现最新版本V %1版本，请通过系统的").arg(version));
    ui->lblVersion2->setText(QStringLiteral("软件包管理器（如 apt）更新。"));
}

void DialogUpdate::paintEvent(QPaintEvent* event)
{
    windowHandler->paintBackgroudStyleAsPopWindow(event);
}

void DialogUpdate::showEvent(QShowEvent* event)
{
    // Qt marks a widget visible before it delivers the show event, so the mask is requested on a
    // normal show.
    if (isVisible())
        showMainWindowMask();
    QDialog::showEvent(event);
}

bool DialogUpdate::nativeEvent(const QByteArray& eventType, void* message, long* result)
{
    if (windowHandler->nativeEvent(eventType, message, result))
        return true;
    return CDialogBase::nativeEvent(eventType, message, result);
}
