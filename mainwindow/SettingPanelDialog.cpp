/*
 * Runs the settings panel: two switches, the clearable cache size and the clear button. Clicks on
 * the switches change only mFace and mGPU; DoClose compares them with CLocalConfig and saves what
 * differs. The size is counted by mWorker, started in the constructor, and reaches the label
 * through onSize; the destructor ends that thread before the form is deleted. Switching something
 * off and clearing the cache both hide the panel, ask through a modal DialogEnsureClearCache and
 * then show the panel again.
 */
#include "SettingPanelDialog.h"

#include "AppGlobals.h"
#include "CLocalConfig.h"
#include "DialogEnsureClearCache.h"
#include "MainWindow.h"
#include "Ui_SettingPanelDialog.h"
#include "reportLog.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

void update_btn_status(QPushButton* button, bool on)
{
    button->setStyleSheet(on ? QStringLiteral("border-image: url(:/new/icon/image/setting/select_click.png)")
                             : QStringLiteral("border-image: url(:/new/icon/image/setting/select_normal.png)"));
}

SettingPanelDialog::SettingPanelDialog(QWidget* parent)
    : CDialogBase(parent)
    , ui(new Ui_SettingPanelDialog)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::Tool | Qt::FramelessWindowHint);
    // Lets the transparent parts of the picture drawn in paintEvent show what lies behind the
    // window.
    setAttribute(Qt::WA_TranslucentBackground);
    connect(ui->btn_close, &QPushButton::clicked, this, &SettingPanelDialog::DoClose);

    ui->label_clearSize->setText(QStringLiteral("可安全清理...M内存(计算中)"));
    ui->label_clearSize->adjustSize();
    // Connected before the thread starts, so the result cannot be missed, and queued, so the label
    // is changed on the panel's own thread and not on the worker's.
    connect(&mWorker, &CalcWorker::resultReady, this, &SettingPanelDialog::onSize, Qt::QueuedConnection);
    mWorker.start(QThread::InheritPriority);

    mFace = CLocalConfig::ShareInstance()->enableAR();
    mGPU = CLocalConfig::ShareInstance()->enableGPU();

    CustomPopWindowBtn::parameter clear;
    clear.normalStyle = QStringLiteral("border-image: url(:/new/icon/image/setting/clear_normal.png)");
    clear.hoverStyle = QStringLiteral("border-image: url(:/new/icon/image/setting/clear_hover.png)");
    clear.pressedStyle = QStringLiteral("border-image: url(:/new/icon/image/setting/clear_click.png)");
    clear.normalSize = QSize(154, 48);
    clear.hoverSize = QSize(162, 51);
    ui->btn_clear->setBtnParameter(clear);

    update_btn_status(ui->btn_face, mFace);
    update_btn_status(ui->btn_GPU, mGPU);
    connect(ui->btn_face, &QPushButton::clicked, this, [this] {
        onSwitchClicked(
            ui->btn_face, mFace, QStringLiteral("app_setting_ar_clicked"), QStringLiteral("app_setting_ar_status"));
    });
    connect(ui->btn_GPU, &QPushButton::clicked, this, [this] {
        onSwitchClicked(
            ui->btn_GPU, mGPU, QStringLiteral("app_setting_gpu_clicked"), QStringLiteral("app_setting_gpu_status"));
    });
    connect(ui->btn_clear, &QPushButton::clicked, this, &SettingPanelDialog::onClearClicked);
}

SettingPanelDialog::~SettingPanelDialog()
{
    // The walk stops at its next entry; the thread is waited for until it has ended.
    mWorker.stop();
    mWorker.wait();
    delete ui;
}

// Divides in whole numbers, so fractions are dropped: 500 bytes give 0kb, 5000000 give 4882 kb and
// then 4M, and 3221225472 give 3G. The limit of 1049600 kb is 1025 x 1024, so the M range runs up
// to 1024M before G takes over; likewise exactly 1024 kb still reads 1024kb.
QString SettingPanelDialog::sizeText(qlonglong bytes)
{
    QString unit = QStringLiteral("kb");
    qlonglong n = bytes <= 1024 ? 0 : bytes / 1024;
    if (n > 1024) {
        if (n < 1049600) {
            unit = QStringLiteral("M");
            n /= 1024;
        } else {
            unit = QStringLiteral("G");
            n /= 1048576;
        }
    }
    return QStringLiteral("可安全清理") + QString::number(n) + unit + QStringLiteral("内存");
}

void SettingPanelDialog::onSize(qlonglong value)
{
    ui->label_clearSize->setText(sizeText(value));
    ui->label_clearSize->adjustSize();
}

static QString state(bool on)
{
    return on ? QStringLiteral("enable") : QStringLiteral("disable");
}

// value refers to mFace or mGPU itself, so a click changes the member that DoClose later saves.
// Switching on takes effect at once; switching off needs a confirmation.
void SettingPanelDialog::onSwitchClicked(
    QPushButton* button, bool& value, const QString& clickedId, const QString& statusId)
{
    reportLog::qos(clickedId, state(value));
    if (value) {
        hide();
        DialogEnsureClearCache confirm(this);
        // Runs inside exec() when the user confirms, so value is already final when the status is
        // reported at the end. If the user declines, value stays true and the status says enable
        // again.
        connect(&confirm, &QDialog::accepted, this, [button, &value] {
            value = false;
            update_btn_status(button, false);
        });
        confirm.setNoticeText(QStringLiteral("取消勾选后，该功能将不再可用。"));
        confirm.setTipsText(QStringLiteral("请在技术人员帮助下修改，下次打开程序生效"));
        confirm.setButtonText(QStringLiteral("确定"));
        confirm.centerWindow();
        confirm.exec();
        CDialogBase::show();
    } else {
        value = true;
        update_btn_status(button, true);
    }
    reportLog::qos(statusId, state(value));
}

void SettingPanelDialog::onClearClicked()
{
    hide();
    reportLog::qos(QStringLiteral("app_clear_cache_clicked"), QString());
    DialogEnsureClearCache confirm(this);
    // Queued and then put off by a zero timer, so the windows are closed from the event loop and
    // not from within the dialog's own accept.
    connect(
        &confirm, &QDialog::accepted, this,
        [] {
            QTimer::singleShot(0, [] {
                // Both flags are set before the windows close, so code that runs during closing
                // can already read them.
                g_exitForClearCache = true;
                g_IsAppWillBeForceTerminated = true;
                QApplication::closeAllWindows();
            });
        },
        Qt::QueuedConnection);
    confirm.centerWindow();
    confirm.exec();
    CDialogBase::show();
}

void SettingPanelDialog::DoClose()
{
    CLocalConfig* config = CLocalConfig::ShareInstance();
    bool changed = false;
    // Each switch is saved only if it differs from the stored value, and one flush covers both.
    // With mFace unchanged and mGPU switched off, only saveGPUValue runs and the report ends in
    // "change: 1".
    if (mFace != config->enableAR()) {
        config->saveARValue(mFace);
        changed = true;
    }
    if (mGPU != config->enableGPU()) {
        config->saveGPUValue(mGPU);
        changed = true;
    }
    if (changed)
        config->flush();
    reportLog::qos(QStringLiteral("user_settings"),
        QStringLiteral("settings face: %1 gpu: %2 change: %3").arg(int(mFace)).arg(int(mGPU)).arg(int(changed)));
    close();
}

void SettingPanelDialog::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // The picture is stretched to the whole panel, whatever its own size.
    painter.drawPixmap(rect(), QPixmap(QStringLiteral(":/new/icon/image/setting/setting_background.png")));
}

void SettingPanelDialog::showEvent(QShowEvent* event)
{
    if (isVisible())
        MainWindow::showAlphaLayoutMask(this, true);
    CDialogBase::showEvent(event);
}
