/*
 * Drives the settings panel through the main window's button and checks what reaches the
 * configuration file, the analytics events and the restart flag. Switch changes stay in the panel
 * until DoClose() stores them, so the tests use the existence of the file as the sign of a save.
 * Confirmation dialogs are answered by an answerDialog() call made before the click that raises
 * them. The size texts and the folder walk behind them are tested without a panel.
 */
#include "MainWindowFixture.h"

#include "CLocalConfig.h"
#include "CalcWorker.h"
#include "DialogEnsureClearCache.h"
#include "SettingPanelDialog.h"
#include "Ui_MainWindow.h"
#include "Ui_SettingPanelDialog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// Creates missing parent folders first. A failed assertion leaves only this helper; the calling
// test runs on.
void writeBytes(const QString& path, int n)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(n, 'x'));
}

} // namespace

class SettingPanelTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        CLocalConfig::PureInstance();
        configPath = CLocalConfig::ShareInstance()->configPathFileName();
        // Removed so that a file found later was written by the test itself.
        QFile::remove(configPath);
    }
    void TearDown() override
    {
        // The panel goes before the window. If it has already been deleted the pointer is null and
        // this does nothing.
        delete panel.data();
        CLocalConfig::PureInstance();
        MainWindowFixture::TearDown();
    }

    // click() works on the button although it is hidden. The pointer is taken again from the
    // window at each call.
    SettingPanelDialog* open()
    {
        window->form()->btn_setting->click();
        panel = window->settingPanel();
        return panel;
    }

    QString configPath;
    // Turns null when the panel is deleted, which the tests use to see that it is gone.
    QPointer<SettingPanelDialog> panel;
};

// A unit lasts until 1025 of it are reached, not 1024. 1048576 bytes are 1024 KB and stay in kb;
// 1049600 bytes are 1025 KB and become 1M. One byte below 1025 MB is still 1024M, and 1025 MB is
// 1G. At the low end, 1024 bytes still show as 0kb.
TEST_F(SettingPanelTest, SizeTextsFollowTheKilobyteLimits)
{
    const struct
    {
        qlonglong bytes;
        const char* text;
    } cases[] = {
        { 0, "0kb" },
        { 1024, "0kb" },
        { 2048, "2kb" },
        { 1048576, "1024kb" },
        { 1049600, "1M" },
        { 1049600LL * 1024 - 1, "1024M" },
        { 1049600LL * 1024, "1G" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(SettingPanelDialog::sizeText(c.bytes), QString("可安全清理%1内存").arg(c.text)) << c.bytes;
}

TEST_F(SettingPanelTest, SizeWalkSkipsHiddenEntriesAndLinkedFoldersAndCountsAnEmptyPathAsZero)
{
    QTemporaryDir dir;
    writeBytes(dir.filePath("a"), 100);
    writeBytes(dir.filePath("sub/b"), 20);
    writeBytes(dir.filePath(".hidden"), 1000);
    writeBytes(dir.filePath(".hiddenDir/c"), 1000);
    QTemporaryDir outside;
    writeBytes(outside.filePath("big"), 5000);
    ASSERT_TRUE(QFile::link(outside.path(), dir.filePath("linked")));

    CalcWorker worker;
    // 100 + 20 = 120: the two hidden 1000s and the 5000 behind the link are left out.
    EXPECT_EQ(worker.dirFileSize(dir.path()), 120);
    EXPECT_EQ(worker.dirFileSize(QString()), 0);
    EXPECT_EQ(worker.dirFileSize(dir.filePath("missing")), 0);
    // The stop stays in force for later walks by the same worker, so this check comes last.
    worker.stop();
    EXPECT_EQ(worker.dirFileSize(dir.path()), 0) << "a stopped walk ends at once";
}

TEST_F(SettingPanelTest, OpensOncePerClickShowsTheSwitchesAndTheComputedSize)
{
    ASSERT_NE(open(), nullptr);
    EXPECT_FALSE(window->form()->btn_setting->isVisible()) << "the caption button stays hidden";
    window->form()->btn_setting->click();
    EXPECT_EQ(window->settingPanel(), panel.data()) << "one panel at a time";
    EXPECT_EQ(panel->size(), QSize(618, 467));
    EXPECT_TRUE(panel->faceOn());
    EXPECT_TRUE(panel->gpuOn());
    EXPECT_TRUE(panel->form()->btn_face->styleSheet().contains("select_click.png"));
    // The size arrives after the panel has opened, replacing a placeholder text. Its number
    // depends on the files present, so only the words around it are compared.
    ASSERT_TRUE(waitUntil([this] { return !panel->form()->label_clearSize->text().contains("计算中"); }, 3000));
    EXPECT_TRUE(panel->form()->label_clearSize->text().startsWith("可安全清理"));
    EXPECT_TRUE(panel->form()->label_clearSize->text().endsWith("内存"));
}

TEST_F(SettingPanelTest, ChangingBothSwitchesWritesTheFileOnceAndReportsAChange)
{
    open();
    // The answer is arranged first because the dialog is raised and closed within click(): the
    // switch has already changed when the next line runs.
    answerDialog<DialogEnsureClearCache>(QDialog::Accepted);
    panel->form()->btn_face->click();
    EXPECT_FALSE(panel->faceOn());
    EXPECT_TRUE(panel->form()->btn_face->styleSheet().contains("select_normal.png"));
    EXPECT_TRUE(panel->isVisible()) << "shown again after the confirmation";
    answerDialog<DialogEnsureClearCache>(QDialog::Accepted);
    panel->form()->btn_GPU->click();
    EXPECT_FALSE(panel->gpuOn());
    EXPECT_FALSE(QFile::exists(configPath)) << "nothing is stored before the panel closes";

    panel->DoClose();
    EXPECT_TRUE(QFile::exists(configPath));
    EXPECT_FALSE(CLocalConfig::ShareInstance()->hasPendingChanges());
    EXPECT_FALSE(CLocalConfig::ShareInstance()->enableAR());
    EXPECT_FALSE(CLocalConfig::ShareInstance()->enableGPU());
    // change is a flag, not a count: two switches changed and it is 1.
    EXPECT_EQ(events("user_settings"), QStringList { "settings face: 0 gpu: 0 change: 1" });
    EXPECT_EQ(events("app_setting_ar_clicked"), QStringList { "enable" });
    EXPECT_EQ(events("app_setting_ar_status"), QStringList { "disable" });
    // The panel is deleted by a deferred event, which has to be delivered by hand as no event loop
    // is running here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(panel.isNull()) << "closed and deleted";
    EXPECT_EQ(window->settingPanel(), nullptr);
}

TEST_F(SettingPanelTest, DecliningKeepsTheSwitchAndTogglingBackSavesNothing)
{
    open();
    answerDialog<DialogEnsureClearCache>(QDialog::Rejected);
    panel->form()->btn_GPU->click();
    EXPECT_TRUE(panel->gpuOn()) << "turning off asks first";

    answerDialog<DialogEnsureClearCache>(QDialog::Accepted);
    panel->form()->btn_face->click();
    EXPECT_FALSE(panel->faceOn());
    // No answer is arranged for this click, as turning on raises no dialog. Both switches then
    // equal their stored state, so closing has nothing to write.
    panel->form()->btn_face->click(); // off to on: no question
    EXPECT_TRUE(panel->faceOn());

    panel->DoClose();
    EXPECT_FALSE(QFile::exists(configPath));
    EXPECT_EQ(events("user_settings"), QStringList { "settings face: 1 gpu: 1 change: 0" });
}

TEST_F(SettingPanelTest, ClosingTheMainWindowWithThePanelOpenStoresNothing)
{
    open();
    answerDialog<DialogEnsureClearCache>(QDialog::Accepted);
    panel->form()->btn_face->click();
    // Deletes the panel without DoClose(), so the switched-off face setting is dropped with it.
    delete panel.data();
    EXPECT_EQ(window->settingPanel(), nullptr);
    EXPECT_TRUE(CLocalConfig::ShareInstance()->enableAR());
    EXPECT_FALSE(QFile::exists(configPath));
    EXPECT_EQ(events("app_SettingPanelDialog_destroy").size(), 1);
}

TEST_F(SettingPanelTest, ClearCacheAsksAndOnlyAnAcceptRequestsTheRestart)
{
    open();
    answerDialog<DialogEnsureClearCache>(QDialog::Rejected);
    panel->form()->btn_clear->click();
    // A few rounds of the event loop give a wrongly queued restart the chance to show itself.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_FALSE(g_exitForClearCache);
    EXPECT_TRUE(panel->isVisible()) << "declining shows the panel again";

    answerDialog<DialogEnsureClearCache>(QDialog::Accepted);
    panel->form()->btn_clear->click();
    EXPECT_FALSE(g_exitForClearCache) << "the restart waits for the event loop";
    EXPECT_TRUE(waitUntil([] { return g_exitForClearCache.load(); }, 1000));
    EXPECT_TRUE(g_IsAppWillBeForceTerminated);
    // Both clicks are counted, the declined one too.
    EXPECT_EQ(events("app_clear_cache_clicked").size(), 2);
    // The flag is global and would otherwise still be set for the tests that follow.
    g_exitForClearCache = false;
}
