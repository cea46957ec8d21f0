/*
 * Checks the update dialogs as plain widgets, without an updater behind them. The progress tests
 * hand DialogUpdating byte counts and then read its labels and bar back by object name. Their
 * clock is the fixture's ms, which moves just when a test adds to it, so the three-second opening
 * and the one-second refresh can be met to the millisecond. The later tests send a key, click a
 * button, and let two notices close on real but shortened timers. Clock and close delays are set
 * on the classes, not on one dialog, so whoever changes them has to put them back.
 */
#include "UpdateTestSupport.h"

#include "DialogUpdate.h"
#include "DialogUpdateCanceled.h"
#include "DialogUpdated.h"
#include "DialogUpdating.h"
#include "TempHome.h"

#include <Util.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// The remaining time's last refresh is one for the process: every test's clock starts well after the last.
qint64 freshStart()
{
    static qint64 start = 1000000000;
    // A step is about 28 hours, while the longest test here moves its clock by 18 s, so a new
    // start cannot fall within a second of an earlier test's refresh.
    start += 100000000;
    return start;
}

// A progress dialog on a clock the test moves, in milliseconds.
class DialogUpdatingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Installed before the reset below, so that the three seconds count from ms. The lambda
        // reads ms at each call; a test adds to it and needs no further call.
        DialogUpdating::setClockForTests([this] { return QDateTime::fromMSecsSinceEpoch(ms); });
        dialog = new DialogUpdating;
        dialog->ResetUpdateProgress();
    }
    void TearDown() override
    {
        delete dialog;
        // The lambda holds this, so it has to go before the fixture does.
        DialogUpdating::setClockForTests(nullptr);
        CLocalLog::PureInstance();
    }
    QString left() const { return dialog->findChild<QLabel*>("lblDownLeft")->text(); }
    QString sizes() const { return dialog->findChild<QLabel*>("lblDownSize")->text(); }
    int bar() const { return dialog->findChild<QProgressBar*>("progressBar")->value(); }

    TempHome home;
    qint64 ms = freshStart();
    DialogUpdating* dialog = nullptr;
};

} // namespace

TEST_F(DialogUpdatingTest, CalculatingDuringTheFirstThreeSeconds)
{
    EXPECT_EQ(sizes(), "正在计算...");
    EXPECT_EQ(left(), "大约还需要 --:--");
    ms += 2999;
    dialog->UpdateProgress(100 << 10, 50 << 10, 10 << 10);
    EXPECT_EQ(sizes(), "正在计算...");
    EXPECT_EQ(bar(), 0);
    // The limit itself counts as past: at 2999 ms the report leaves label and bar alone, at 3000
    // ms the same numbers show, 50 KB of 100 KB giving 50.
    ms += 1;
    dialog->UpdateProgress(100 << 10, 50 << 10, 10 << 10);
    EXPECT_EQ(bar(), 50);
    EXPECT_EQ(sizes(), "50 KB / 100 KB   10 KB / s");
}

TEST_F(DialogUpdatingTest, RemainingTime)
{
    const struct
    {
        // At 1 KB/s the seconds left equal the KB still to come. 5940 is 99 * 60, the largest time
        // shown in digits; one second more gives dashes.
        long long seconds;
        const char* text;
    } cases[]
        = { { 0, "00:00" }, { 59, "00:59" }, { 60, "01:00" }, { 61, "01:01" }, { 5940, "99:00" }, { 5941, "--:--" } };
    for (const auto& c : cases) {
        ms += 3000; // beyond the first three seconds and the once-a-second refresh
        const long long totalKB = 10000;
        dialog->UpdateProgress(totalKB << 10, (totalKB - c.seconds) << 10, 1 << 10);
        EXPECT_EQ(left(), QString("大约还需要 %1").arg(c.text)) << c.seconds;
    }
}

TEST_F(DialogUpdatingTest, RemainingTimeRefreshesAtMostOnceASecond)
{
    ms += 5000;
    dialog->UpdateProgress(100 << 10, 40 << 10, 1 << 10);
    EXPECT_EQ(left(), "大约还需要 01:00");
    // Exactly 1000 ms is not enough for a new time, 1001 ms is: 30 KB left at 1 KB/s then reads
    // 00:30. Bar and size line do not wait for it.
    ms += 1000;
    dialog->UpdateProgress(100 << 10, 70 << 10, 1 << 10);
    EXPECT_EQ(left(), "大约还需要 01:00") << "1000 ms after the last refresh";
    EXPECT_EQ(bar(), 70);
    EXPECT_EQ(sizes(), "70 KB / 100 KB   1 KB / s");
    ms += 1;
    dialog->UpdateProgress(100 << 10, 70 << 10, 1 << 10);
    EXPECT_EQ(left(), "大约还需要 00:30");
}

TEST_F(DialogUpdatingTest, SmallTotalsOrSpeedsChangeNothing)
{
    ms += 5000;
    dialog->UpdateProgress(100 << 10, 10 << 10, 2 << 10);
    const QString before = sizes();
    // In both pairs one value is a byte short of 1 KB and the other is large enough. Had either
    // report counted, total / 2 would have moved the bar from 10 to about 50.
    for (auto [total, speed] : { std::pair<long long, long long>(1023, 4096), { 1 << 20, 1023 } }) {
        dialog->UpdateProgress(total, total / 2, speed);
        EXPECT_EQ(bar(), 10);
        EXPECT_EQ(sizes(), before);
    }
}

// Takes KB. Up to 1024 it stays in KB; above that the results are the whole megabytes plus one, so
// 1025 gives 1 + 1 and even an exact 2048 gives 2 + 1.
TEST(DialogUpdatingFormat, TransferSizes)
{
    EXPECT_EQ(DialogUpdating::formatTransferSize(0), "0 KB");
    EXPECT_EQ(DialogUpdating::formatTransferSize(1024), "1024 KB");
    EXPECT_EQ(DialogUpdating::formatTransferSize(1025), "2 M");
    EXPECT_EQ(DialogUpdating::formatTransferSize(2048), "3 M");
}

TEST_F(DialogUpdatingTest, SizeLineOfAThirtyMegabyteDownload)
{
    ms += 5000;
    // 30 MiB are 30720 KB, shown as 30 + 1. The bar cuts off the fraction: 512 of 30720 is 1.67
    // percent, shown as 1.
    dialog->UpdateProgress(30LL << 20, 512 << 10, 256 << 10);
    EXPECT_EQ(sizes(), "512 KB / 31 M   256 KB / s");
    EXPECT_EQ(bar(), 1);
}

TEST(UpdateDialogs, ButtonsAndEscape)
{
    TempHome home;
    {
        DialogUpdate prompt;
        prompt.setForceUpdateMessage("3.1", "");
        int rejected = 0;
        QObject::connect(&prompt, &QDialog::rejected, [&] { ++rejected; });
        prompt.show();
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&prompt, &escape);
        EXPECT_EQ(rejected, 1) << "Escape rejects the forced prompt";
    }
    {
        DialogUpdating progress;
        int rejected = 0;
        QObject::connect(&progress, &QDialog::rejected, [&] { ++rejected; });
        progress.findChild<QPushButton*>("btnUpdatingCancel")->click();
        EXPECT_EQ(rejected, 1);
    }
    // Compared as a whole list, so it also proves that Escape on the prompt added no event.
    EXPECT_EQ(updateEvents(), QStringList({ "ui_upgrade_download_cancel=user click cancel" }));
    CLocalLog::PureInstance();
}

TEST(UpdateDialogs, NoticesSitTopRightAndCloseThemselves)
{
    TempHome home;
    QWidget window;
    window.setGeometry(100, 80, 1000, 700);
    window.show();
    Util_SetMainWindow(&window);
    DialogUpdated::setCloseDelayForTests(30);
    DialogUpdateCanceled::setCloseDelayForTests(30);
    QPointer<DialogUpdated> latest = new DialogUpdated(&window);
    QPointer<DialogUpdateCanceled> canceled = new DialogUpdateCanceled(&window);
    // Deletion on close is what turns the QPointers null, and the wait below takes that as the
    // sign that both notices closed by themselves.
    latest->setAttribute(Qt::WA_DeleteOnClose);
    canceled->setAttribute(Qt::WA_DeleteOnClose);
    // Measured from the main window's frame: 1100 - 20 - 283 puts this one at x 797, the other at
    // 725, both at y 130.
    EXPECT_EQ(latest->pos(), QPoint(100 + 1000 - 20 - 283, 80 + 50));
    EXPECT_EQ(canceled->pos(), QPoint(100 + 1000 - 20 - 355, 80 + 50));
    EXPECT_EQ(latest->findChild<QLabel*>("label")->text(), "更新检测：已更新到最新版本");
    EXPECT_EQ(canceled->findChild<QLabel*>("label")->text(), "已取消更新，下次打开会再次提醒您哦~");
    latest->show();
    canceled->show();
    EXPECT_TRUE(latest->isVisible());
    EXPECT_TRUE(updateWaitUntil([&] { return latest.isNull() && canceled.isNull(); }, 2000));
    // The delay outlives this test; left at 30 ms, notices in later tests of the process would
    // vanish while being counted.
    DialogUpdated::setCloseDelayForTests(5000);
    DialogUpdateCanceled::setCloseDelayForTests(5000);
    Util_SetMainWindow(nullptr);
    CLocalLog::PureInstance();
}
