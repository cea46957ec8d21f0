/*
 * Shows how a download is going: a percentage bar, transferred and total size, speed and an
 * estimate of the time left. The owner calls UpdateProgress with raw byte counts, and
 * ResetUpdateProgress before a new download. Times come from now(), which reads a replaceable
 * clock, and the moment of the last estimate is shared by the instances. Cancelling by either
 * button is reported before the dialog closes.
 */
#include "DialogUpdating.h"

#include "Ui_DialogUpdating.h"

#include <CGroupPushButton.h>
#include <ResourceNames.h>
#include <Util.h>
#include <WindowHandler.h>
#include <reportLog.h>

namespace {

// Last refresh of the remaining time, shared by every progress dialog.
QDateTime lastEtaRefresh;
// When empty, now() falls back to the system time.
std::function<QDateTime()> g_clock;

} // namespace

DialogUpdating::DialogUpdating(QWidget* parent)
    : CDialogBase(parent)
    , ui(new Ui_DialogUpdating)
{
    using namespace ResourceNames::Img;
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::WindowCloseButtonHint | Qt::Tool);
    windowHandler = new WindowHandler(this, ui->rootLayout, WindowHandler::AttachPopWindow);
    windowHandler->setWindowFramelessFlags(0, false);
    connect(windowHandler, &WindowHandler::closeClicked, this, [this] {
        reportLog::qos(QStringLiteral("ui_upgrade_download_cancel"), QStringLiteral("user click x"));
        close();
    });
    connect(ui->btnUpdatingCancel, &QPushButton::clicked, this, [this] {
        reportLog::qos(QStringLiteral("ui_upgrade_download_cancel"), QStringLiteral("user click cancel"));
        reject();
    });

    setWidgetBackgroundImage(ui->label_2, tip_1);
    setWidgetBackgroundImage(ui->progressBar_Bk, bk_progress);
    setWidgetBackgroundImage(ui->btnUpdatingCancel, btn_update_n, btn_update_n, btn_update_s);
    ui->progressBar->setStyleSheet(
        QStringLiteral("QProgressBar:horizontal {border:0px solid transparent;background: #E6F0F7;border-radius:7px;}"
                       "QProgressBar::chunk:horizontal {border-width:5;border-image: url(%2)  5 5 5 5 stretch "
                       "stretch;}")
            .replace(QLatin1String("%2"), QStringLiteral(":/imgs/%1").arg(QLatin1String(bk_progress_fore))));
    // Starts the same way as ResetUpdateProgress: an empty bar, a fresh start time and placeholder
    // texts.
    ui->progressBar->setValue(0);
    startTime = now();
    calculatingUI();
}

DialogUpdating::~DialogUpdating()
{
    delete ui;
}

QDateTime DialogUpdating::now()
{
    return g_clock ? g_clock() : QDateTime::currentDateTime();
}

// The clock is process-wide, so it also affects dialogs that already exist; an empty function
// restores the system time.
void DialogUpdating::setClockForTests(std::function<QDateTime()> clock)
{
    g_clock = std::move(clock);
}

// A forced update hides both the close and the cancel button; the handler may have no close
// button, hence the check.
void DialogUpdating::setForceUpdate(bool force)
{
    forceUpdate = force;
    if (windowHandler->closeBtn())
        windowHandler->closeBtn()->setVisible(!force);
    ui->btnUpdatingCancel->setVisible(!force);
}

// Restarting startTime brings back the waiting period in UpdateProgress, so a new download does
// not open with an estimate from its first moments.
void DialogUpdating::ResetUpdateProgress()
{
    ui->progressBar->setValue(0);
    startTime = now();
    calculatingUI();
}

void DialogUpdating::calculatingUI()
{
    ui->lblDownLeft->setText(QStringLiteral("大约还需要 %1").arg(QStringLiteral("--:--")));
    ui->lblDownSize->setText(QStringLiteral("正在计算..."));
}

QString DialogUpdating::formatTransferSize(long long kb)
{
    if (kb <= 1024)
        return QStringLiteral("%1 KB").arg(kb);
    return QStringLiteral("%1 M").arg(kb / 1024 + 1);
}

// Minutes are not split into hours: 75 gives "01:15", 5940 gives "99:00" and 5941 gives "--:--".
QString DialogUpdating::formatRemaining(long long seconds)
{
    if (seconds < 60)
        return QString::asprintf("%02d:%02d", 0, static_cast<int>(seconds));
    if (seconds <= 5940)
        return QString::asprintf("%02d:%02d", static_cast<int>(seconds / 60), static_cast<int>(seconds % 60));
    return QStringLiteral("--:--");
}

// With 10485760 bytes in total, 2621440 transferred and 524288 per second, the kilobyte values are
// 10240, 2560 and 512. The bar shows 25, the time left is 7680 / 512 = 15 seconds or "00:15", and
// the size text reads "3 M / 11 M   512 KB / s".
void DialogUpdating::UpdateProgress(long long totalSize, long long transSize, long long speed)
{
    const QDateTime current = now();
    // secsTo counts whole seconds, so the placeholders stay until three full seconds have passed.
    if (startTime.secsTo(current) <= 2) {
        calculatingUI();
        return;
    }
    // Below 1024 the shifts that follow would give 0, and both values are used as divisors. The
    // previous texts stay in that case.
    if (totalSize < 1024 || speed < 1024)
        return;
    const long long totalKB = totalSize >> 10;
    const long long transKB = transSize >> 10;
    const long long speedKB = speed >> 10;
    ui->progressBar->setValue(static_cast<int>(transKB * 100 / totalKB));

    // Dating the first refresh 1100 ms back lets it pass the 1000 ms test at once.
    if (!lastEtaRefresh.isValid())
        lastEtaRefresh = current.addMSecs(-1100);
    // The estimate changes at most about once a second so that it stays readable, while the bar
    // and sizes follow each accepted call.
    if (lastEtaRefresh.msecsTo(current) > 1000) {
        const long long left = (totalKB - transKB) / speedKB;
        ui->lblDownLeft->setText(QStringLiteral("大约还需要 %1").arg(formatRemaining(left)));
        lastEtaRefresh = current;
    }
    ui->lblDownSize->setText(
        QStringLiteral("%1 / %2   %3 / s")
            .arg(formatTransferSize(transKB), formatTransferSize(totalKB), formatTransferSize(speedKB)));
}

void DialogUpdating::paintEvent(QPaintEvent* event)
{
    windowHandler->paintBackgroudStyleAsPopWindow(event);
}

void DialogUpdating::showEvent(QShowEvent* event)
{
    if (isVisible())
        showMainWindowMask();
    QDialog::showEvent(event);
}

bool DialogUpdating::nativeEvent(const QByteArray& eventType, void* message, long* result)
{
    if (windowHandler->nativeEvent(eventType, message, result))
        return true;
    return CDialogBase::nativeEvent(eventType, message, result);
}
