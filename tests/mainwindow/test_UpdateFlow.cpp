// The whole update flow against an HTTPS test server: our updater, the manager and its dialogs.
#include "../platform/UpdaterTestSupport.h"
#include "UpdateTestSupport.h"

#include "CUpdateWndManager.h"
#include "DialogUpdate.h"
#include "DialogUpdateCanceled.h"
#include "DialogUpdating.h"

#include <AppGlobals.h>
#include <Util.h>

#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace {

class UpdateFlowTest : public ::testing::Test, public UpdaterServerFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(started);
        g_IsAppWillBeForceTerminated = false;
        // The progress dialog's clock runs ahead once it is open, so reports are not held in "calculating".
        DialogUpdating::setClockForTests([this] { return QDateTime::currentDateTime().addSecs(clockAhead); });
        window.resize(1000, 700);
        window.show();
        Util_SetMainWindow(&window);
        manager = new CUpdateWndManager(&window);
        manager->init();
    }
    void TearDown() override
    {
        manager->uinit();
        delete manager;
        DialogUpdating::setClockForTests(nullptr);
        Util_SetMainWindow(nullptr);
        updateSettle();
        CLocalLog::PureInstance();
        g_IsAppWillBeForceTerminated = false;
    }

    // Checks, waits for the prompt and accepts it; answers the progress dialog.
    DialogUpdating* acceptOffer(const std::string& package, const std::string& digest)
    {
        serveManifest(
            manifestJson("1.2.0", "promot", "/update/package", static_cast<long long>(package.size()), digest));
        servePackage(package, 300);
        manager->checkUpdate(false);
        if (!updateWaitUntil([this] { return openDialogs<DialogUpdate>(window).size() == 1; }))
            return nullptr;
        openDialogs<DialogUpdate>(window).front()->findChild<QPushButton*>("btnUpdate")->click();
        updateSettle();
        clockAhead = 10;
        return g_updatingDialog;
    }

    QMainWindow window;
    CUpdateWndManager* manager = nullptr;
    int clockAhead = 0;
};

} // namespace

TEST_F(UpdateFlowTest, AcceptedUpdateIsStagedAndClosesTheProgram)
{
    const std::string package(3 << 20, 'u');
    DialogUpdating* dialog = acceptOffer(package, sha256Hex(package));
    ASSERT_NE(dialog, nullptr);
    int barAtAccept = -1;
    QString sizesAtAccept;
    bool onGuiThread = false;
    QObject::connect(dialog, &QDialog::accepted, [&] {
        barAtAccept = dialog->findChild<QProgressBar*>("progressBar")->value();
        sizesAtAccept = dialog->findChild<QLabel*>("lblDownSize")->text();
        onGuiThread = QThread::currentThread() == qApp->thread();
    });
    ASSERT_TRUE(updateWaitUntil([this] { return !window.isVisible(); }, 10000));
    EXPECT_EQ(barAtAccept, 100);
    EXPECT_TRUE(sizesAtAccept.startsWith("4 M / 4 M   ")) << sizesAtAccept.toStdString();
    EXPECT_TRUE(onGuiThread);
    EXPECT_TRUE(g_IsAppWillBeForceTerminated) << "the main window closes without its exit question";
    QFile staged(stagedFolder() + "/package");
    ASSERT_TRUE(staged.open(QIODevice::ReadOnly));
    EXPECT_EQ(staged.size(), static_cast<qint64>(package.size()));
    EXPECT_TRUE(QFileInfo::exists(stagedFolder() + "/staged.json"));
    EXPECT_FALSE(QFileInfo::exists(downloadFolder() + "/package"));
    const QStringList events = updateEvents(false);
    for (const char* id :
        { "qt_checkUpdate", "qt_onNewVersion", "slot_new_version", "ui_upgrade_begin", "ui_upgrade_download_begin",
            "ui_upgrade_download_success", "ui_upgrade_start_install", "qt_onExitApp", "quitAppForUpdate" })
        EXPECT_TRUE(events.contains(id)) << id;
}

TEST_F(UpdateFlowTest, DigestMismatchFailsAndStagesNothing)
{
    const std::string package(64 << 10, 'v');
    ASSERT_NE(acceptOffer(package, sha256Hex("another package")), nullptr);
    ASSERT_TRUE(updateWaitUntil([] { return !g_updatingDialog; }, 10000));
    EXPECT_TRUE(updateWaitUntil([this] { return openDialogs<DialogUpdateCanceled>(window).size() == 1; }));
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(g_IsAppWillBeForceTerminated);
    EXPECT_TRUE(updateEvents().contains("ui_upgrade_download_failed=package digest does not match"));
    EXPECT_FALSE(QFileInfo::exists(downloadFolder() + "/package"));
    EXPECT_FALSE(QFileInfo::exists(stagedFolder() + "/package"));
    EXPECT_FALSE(QFileInfo::exists(stagedFolder() + "/staged.json"));
}
