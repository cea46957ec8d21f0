/*
 * Tests CUpdateWndManager with the updater replaced by lambdas that write their names into calls.
 * The tests play the updater: they call the manager's callbacks, often from a second thread, let
 * the GUI thread run, and compare the open dialogs, the order of calls and the logged events. The
 * manager's stall watch and the progress dialog read the same clock in seconds, so long silences
 * cost no real time. The main window pointer, the dialog clock and the exit flag outlive a test
 * and are reset in TearDown.
 */
#include "UpdateTestSupport.h"

#include "CUpdateWndManager.h"
#include "DialogUpdate.h"
#include "DialogUpdateCanceled.h"
#include "DialogUpdated.h"
#include "DialogUpdating.h"
#include "TempHome.h"

#include <AppGlobals.h>
#include <CGroupPushButton.h>
#include <Util.h>
#include <WindowHandler.h>

#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

#include <thread>

namespace {

// A main window with a manager whose updater operations are recorded, and a clock the test moves.
class UpdateWndManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_IsAppWillBeForceTerminated = false;
        window.resize(1000, 700);
        window.show();
        Util_SetMainWindow(&window);
        manager = new CUpdateWndManager(&window);
        CUpdateWndManager::UpdaterOps ops;
        // Keeps the pointer the manager hands over, so a test can see who is registered, and also
        // when nullptr takes its place.
        ops.init = [this](AU::UpdateCallBack* cb) {
            calls << "init";
            registered = cb;
        };
        ops.checkNewVersion = [this](bool manual) { calls << QString("check %1").arg(manual); };
        ops.downloadStart = [this] { calls << "downloadStart"; };
        ops.install = [this] { calls << "install"; };
        ops.exit = [this] { calls << "exit"; };
        ops.release = [this] { calls << "release"; };
        // init() is left to the tests that need it. The others call the manager's callbacks
        // directly, and their calls lists start without an "init".
        manager->setUpdaterOps(ops);
        manager->setClock([this] { return clock; });
        // The timer is real and looks every 5 ms; whether a download has stalled is decided by the
        // clock above, which stands still until a test moves it.
        manager->setStallTimerInterval(5);
        DialogUpdating::setClockForTests([this] { return QDateTime::fromSecsSinceEpoch(clock); });
    }
    void TearDown() override
    {
        DialogUpdating::setClockForTests(nullptr);
        // The destructor calls the init operation again, which writes to calls and registered, so
        // the manager has to go while the fixture's members exist.
        delete manager;
        Util_SetMainWindow(nullptr);
        updateSettle();
        CLocalLog::PureInstance();
        g_IsAppWillBeForceTerminated = false;
    }

    // Offers a version as the updater would, from its own thread.
    void offer(const char* strategy)
    {
        // join() blocks the GUI thread, so onNewVersion has to queue its work and return; if it
        // waited for the GUI thread, the test would hang. The dialog opens in updateSettle.
        std::thread([this, strategy] { manager->onNewVersion("2.0.0", "新版本", strategy); }).join();
        updateSettle();
    }
    DialogUpdate* prompt()
    {
        const auto open = openDialogs<DialogUpdate>(window);
        // Two open prompts give nullptr just as none does, so a prompt shown twice fails the
        // caller too.
        return open.size() == 1 ? open.front() : nullptr;
    }
    // Accepts the normal prompt: the progress dialog opens.
    DialogUpdating* acceptPrompt()
    {
        offer("promot");
        DialogUpdate* dialog = prompt();
        if (!dialog)
            return nullptr;
        dialog->findChild<QPushButton*>("btnUpdate")->click();
        updateSettle();
        return g_updatingDialog;
    }

    TempHome home;
    QMainWindow window;
    CUpdateWndManager* manager = nullptr;
    AU::UpdateCallBack* registered = nullptr;
    QStringList calls;
    time_t clock = 100000;
};

} // namespace

TEST_F(UpdateWndManagerTest, InitCheckAndUinit)
{
    manager->init();
    EXPECT_EQ(registered, static_cast<AU::UpdateCallBack*>(manager));
    manager->checkUpdate(true);
    manager->checkUpdate(false);
    manager->uinit();
    // release runs on each uinit, even the second. With no download under way neither call logs a
    // cancel, so the events are the two checks alone.
    manager->uinit();
    EXPECT_EQ(calls, QStringList({ "init", "check 1", "check 0", "release", "release" }));
    EXPECT_EQ(updateEvents(), QStringList({ "qt_checkUpdate=1", "qt_checkUpdate=0" }));
}

TEST_F(UpdateWndManagerTest, ADestroyedManagerIsNoLongerTheUpdatersCallback)
{
    // The updater's check thread may still answer after the window went without closing.
    manager->init();
    delete manager;
    // TearDown deletes manager once more, which does nothing on nullptr.
    manager = nullptr;
    EXPECT_EQ(registered, nullptr);
    // The second "init" is the destructor registering nullptr. There is no "release", because
    // uinit was not called.
    EXPECT_EQ(calls, QStringList({ "init", "init" }));
}

TEST_F(UpdateWndManagerTest, StrategiesChooseTheDialog)
{
    offer("promot");
    DialogUpdate* normal = prompt();
    ASSERT_NE(normal, nullptr);
    EXPECT_TRUE(normal->findChild<QPushButton*>("btnLater")->isVisible());
    EXPECT_TRUE(normal->handler()->closeBtn()->isVisible());
    EXPECT_EQ(normal->findChild<QLabel*>("lblVersion")->text(), "发现最新版本V 2.0.0版本，是否立即更新到");
    EXPECT_TRUE(normal->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_FALSE(normal->isModal());
    // Closed first because prompt() accepts exactly one open DialogUpdate.
    normal->close();
    updateSettle();

    offer("force");
    DialogUpdate* forced = prompt();
    ASSERT_NE(forced, nullptr);
    EXPECT_FALSE(forced->findChild<QPushButton*>("btnLater")->isVisible());
    EXPECT_FALSE(forced->handler()->closeBtn()->isVisible());
    EXPECT_EQ(forced->findChild<QLabel*>("lblVersion")->text(), "发现最新版本V 2.0.0版本，需要立即升级");
    forced->findChild<QPushButton*>("btnUpdate")->click();
    updateSettle();
    ASSERT_TRUE(g_updatingDialog);
    // The force choice has to travel from the offer through the prompt to the progress dialog,
    // which then offers neither cancel nor close.
    EXPECT_FALSE(g_updatingDialog->findChild<QPushButton*>("btnUpdatingCancel")->isVisible());
    EXPECT_FALSE(g_updatingDialog->handler()->closeBtn()->isVisible());
}

TEST_F(UpdateWndManagerTest, UnknownStrategiesShowNothing)
{
    // Strategies are matched letter by letter, including case: "promot" opens the prompt above,
    // "prompt" is unknown.
    for (const char* strategy : { "prompt", "FORCE", "Background", "" }) {
        calls.clear();
        // The event log is a file that would grow from round to round, and the comparison below
        // expects this round's three entries and nothing else.
        QFile::remove(analyticsOutboxPath());
        offer(strategy);
        EXPECT_TRUE(openDialogs<QDialog>(window).isEmpty()) << strategy;
        EXPECT_TRUE(calls.isEmpty()) << strategy;
        EXPECT_EQ(updateEvents(),
            QStringList(
                { "qt_onNewVersion=", QString("slot_new_version=") + strategy, "slot_new_version=unknown error" }))
            << strategy;
    }
}

// A client the system installed cannot replace its folder: the offer names the package manager, downloads
// nothing and leaves no canceled notice.
TEST_F(UpdateWndManagerTest, SystemInstalledClientPointsToThePackageManager)
{
    CUpdateWndManager::UpdaterOps ops;
    ops.downloadStart = [this] { calls << "downloadStart"; };
    ops.exit = [this] { calls << "exit"; };
    // The fixture's operations leave canInstall unset and offers go ahead there; answering false
    // is what changes the dialog here.
    ops.canInstall = [] { return false; };
    manager->setUpdaterOps(ops);
    for (const char* strategy : { "promot", "force" }) {
        calls.clear();
        offer(strategy);
        DialogUpdate* dialog = prompt();
        ASSERT_NE(dialog, nullptr) << strategy;
        EXPECT_TRUE(dialog->findChild<QLabel*>("lblVersion")->text().contains("2.0.0"));
        EXPECT_TRUE(dialog->findChild<QLabel*>("lblVersion2")->text().contains("软件包管理器"));
        EXPECT_FALSE(dialog->findChild<QPushButton*>("btnUpdate")->isVisible()) << strategy;
        // In this form btnLater is the one button left, and it shows for "force" as well, so a
        // forced offer can be dismissed too.
        QPushButton* ok = dialog->findChild<QPushButton*>("btnLater");
        ASSERT_TRUE(ok->isVisible());
        ok->click();
        updateSettle();
        EXPECT_EQ(calls, QStringList({ "exit" })) << strategy;
        EXPECT_TRUE(openDialogs<QDialog>(window).isEmpty()) << "no canceled notice";
    }
    calls.clear();
    offer("background");
    // Without a folder to replace, a background offer ends at once: no dialog, no downloadStart,
    // just exit.
    EXPECT_EQ(calls, QStringList({ "exit" }));
    EXPECT_TRUE(openDialogs<QDialog>(window).isEmpty());
}

TEST_F(UpdateWndManagerTest, BackgroundDownloadIsSilentAndItsExitIsIgnored)
{
    offer("background");
    EXPECT_EQ(calls, QStringList({ "downloadStart" }));
    EXPECT_TRUE(openDialogs<QDialog>(window).isEmpty());
    // Called on the GUI thread, where the slots work at once, so the checks below need no
    // updateSettle.
    manager->slot_download_process(4096, 2048, 2048);
    manager->slot_download_result("SUCCESS", "");
    EXPECT_EQ(calls, QStringList({ "downloadStart", "install" }));
    // The request is logged but has no effect after a background download: window and flag stay as
    // they were. After an accepted prompt the same callback closes the window, as
    // InstallThenExitClosesWithoutAsking shows.
    std::thread([this] { manager->onExitApp(true, false); }).join();
    updateSettle();
    EXPECT_FALSE(g_IsAppWillBeForceTerminated);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(updateEvents().contains("ui_upgrade_download_begin=background"));
    EXPECT_TRUE(updateEvents().contains("qt_onExitApp=restart:1 reload:0"));
    EXPECT_FALSE(updateEvents(false).contains("quitAppForUpdate"));
}

TEST_F(UpdateWndManagerTest, ProgressFromAnotherThreadReachesTheDialog)
{
    DialogUpdating* dialog = acceptPrompt();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(calls, QStringList({ "downloadStart" }));
    // Gets past the dialog's first three seconds; otherwise the bar would stay at 0 even after the
    // report has arrived.
    clock += 5;
    std::thread([this] { manager->onDownloadProgress(100 << 10, 25 << 10, 1 << 10); }).join();
    EXPECT_EQ(dialog->findChild<QProgressBar*>("progressBar")->value(), 0) << "nothing before the GUI thread runs";
    updateSettle();
    EXPECT_EQ(dialog->findChild<QProgressBar*>("progressBar")->value(), 25);
    EXPECT_EQ(dialog->findChild<QLabel*>("lblDownSize")->text(), "25 KB / 100 KB   1 KB / s");
}

TEST_F(UpdateWndManagerTest, StallEndsTheDownloadWithOneNotice)
{
    ASSERT_NE(acceptPrompt(), nullptr);
    clock += 15;
    // 100 ms give the 5 ms timer many chances to fire, so the dialog survives because of the clock
    // and not for want of a look. The limit is passed at 16 s.
    EXPECT_FALSE(updateWaitUntil([] { return !g_updatingDialog; }, 100)) << "15 s without progress is still fine";
    clock += 1;
    ASSERT_TRUE(updateWaitUntil([] { return !g_updatingDialog; }));
    EXPECT_EQ(calls, QStringList({ "downloadStart", "exit" }));
    EXPECT_EQ(openDialogs<DialogUpdateCanceled>(window).size(), 1);
    // The message is empty because no user cancelled. A count of 1 shows that later timer ticks do
    // not end the same download again.
    EXPECT_EQ(updateEvents().count("ui_upgrade_download_cancel="), 1);

    // A second decline replaces the notice.
    QPointer<DialogUpdateCanceled> first = g_updateCanceledDialog;
    offer("promot");
    prompt()->findChild<QPushButton*>("btnLater")->click();
    updateSettle();
    // The old notice is deleted, not just hidden, so notices do not pile up on the window.
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(openDialogs<DialogUpdateCanceled>(window).size(), 1);
    EXPECT_TRUE(updateEvents().contains("ui_upgrade_cancel=user click cancel"));
}

TEST_F(UpdateWndManagerTest, ResultsWhileTheProgressDialogShows)
{
    const struct
    {
        const char* rst;
        bool dialogStays;
        // nullptr stands for a result whose event is not checked.
        const char* event;
    } cases[] = { { "CANCEL", true, "slot_upgrade_download_cancel=why" },
        { "IGNORE", true, "ui_upgrade_download_ignore=why" }, { "OTHER", true, nullptr },
        { "FAILED", false, "ui_upgrade_download_failed=why" } };
    for (const auto& c : cases) {
        calls.clear();
        DialogUpdating* dialog = acceptPrompt();
        ASSERT_NE(dialog, nullptr) << c.rst;
        // FAILED closes the dialog and runs exit by itself. After the other three the dialog stays
        // until the reject below, which brings the exit. Either way the round ends with one
        // downloadStart and one exit.
        manager->slot_download_result(c.rst, "why");
        updateSettle();
        EXPECT_EQ(bool(g_updatingDialog), c.dialogStays) << c.rst;
        if (c.event) {
            EXPECT_TRUE(updateEvents().contains(c.event)) << c.rst;
        }
        if (c.dialogStays) {
            // downloading is cleared: the stall watch leaves the dialog alone.
            clock += 30;
            // The condition cannot come true, so this simply runs the GUI for 30 ms: several timer
            // ticks with the clock 30 s on, about twice the stall limit.
            updateWaitUntil([] { return false; }, 30);
            EXPECT_TRUE(g_updatingDialog) << c.rst;
            g_updatingDialog->reject();
            updateSettle();
        }
        EXPECT_EQ(calls, QStringList({ "downloadStart", "exit" })) << c.rst;
    }
}

TEST_F(UpdateWndManagerTest, InstallThenExitClosesWithoutAsking)
{
    ASSERT_NE(acceptPrompt(), nullptr);
    // An exit request counts only once an install has begun; before "SUCCESS" it changes nothing,
    // afterwards the same call closes the window.
    manager->onExitApp(false, false);
    updateSettle();
    EXPECT_TRUE(window.isVisible()) << "no install started yet";
    manager->slot_download_result("SUCCESS", "");
    updateSettle();
    EXPECT_FALSE(g_updatingDialog);
    // No "exit" here: success accepts the progress dialog and goes on to install, so the cancel
    // path with its notice is not taken.
    EXPECT_EQ(calls, QStringList({ "downloadStart", "install" }));
    EXPECT_TRUE(openDialogs<DialogUpdateCanceled>(window).isEmpty());
    manager->onExitApp(false, false);
    updateSettle();
    EXPECT_TRUE(g_IsAppWillBeForceTerminated);
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(updateEvents().contains("quitAppForUpdate=client now close!"));
    EXPECT_TRUE(updateEvents().contains("ui_upgrade_start_install=start install"));
}

TEST_F(UpdateWndManagerTest, LatestVersionNoticeAndUinitDuringDownload)
{
    std::thread([this] { manager->onVersionLatest(true, "1.0.0", "ok"); }).join();
    updateSettle();
    EXPECT_EQ(openDialogs<DialogUpdated>(window).size(), 1);
    EXPECT_EQ(calls, QStringList({ "exit" }));
    EXPECT_TRUE(updateEvents().contains("slot_version_latest=1 1.0.0 ok"));

    ASSERT_NE(acceptPrompt(), nullptr);
    // The first uinit ends the running download and logs one cancel. The second finds none to end
    // but still calls release, hence 1 cancel and 2 releases.
    manager->uinit();
    manager->uinit();
    EXPECT_EQ(updateEvents().count("ui_upgrade_download_cancel="), 1);
    EXPECT_EQ(calls.count("release"), 2);
}
