// The whole update flow against an HTTPS test server: our updater, the manager and its dialogs.
#include "../platform/UpdaterTestSupport.h"
#include "UpdateTestSupport.h"

#include "../support/LocalServer.h"
#include "CUpdateWndManager.h"
#include "CefTopLevelWidgetBase.h"
#include "CefView.h"
#include "DialogUpdate.h"
#include "DialogUpdateCanceled.h"
#include "DialogUpdating.h"
#include "UpdateInstaller.h"

#include <AppGlobals.h>
#include <Util.h>

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <browla/CefSimplehandler.h>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace {

// Runs the manager with its own updater operations, none of them replaced, so a check, a download
// and an install really take place against the fixture's server and folders.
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
        // uinit comes before the delete, and the window pointer is dropped while the window still
        // exists. updateSettle then lets queued GUI work run out before the next test starts.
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
        // The signature covers the version and whatever digest the caller passes. A wrong digest
        // is therefore still correctly signed, and such an offer fails at the package, not at the
        // manifest.
        serveManifest(manifestJson("1.2.0", "promot", "/update/package", static_cast<long long>(package.size()), digest,
            "新版本", key.sign("1.2.0", digest)));
        servePackage(package, 300);
        manager->checkUpdate(false);
        // The answer arrives over the network, so the prompt has to be waited for. On nullptr the
        // caller's ASSERT_NE ends the test.
        if (!updateWaitUntil([this] { return openDialogs<DialogUpdate>(window).size() == 1; }))
            return nullptr;
        openDialogs<DialogUpdate>(window).front()->findChild<QPushButton*>("btnUpdate")->click();
        updateSettle();
        // Moved only now, when the dialog has taken its start time with 0 added. Set earlier,
        // start and present would shift together and the reports would still be held for three
        // seconds.
        clockAhead = 10;
        return g_updatingDialog;
    }

    QMainWindow window;
    CUpdateWndManager* manager = nullptr;
    int clockAhead = 0;
};

} // namespace

// Follows one update through its two halves. While the program runs, the package is fetched,
// checked and unpacked into a prepared folder, and the window closes; the installed folder changes
// only in UpdateInstaller::finish(), which stands for the end of the process.
TEST_F(UpdateFlowTest, AcceptedUpdateClosesTheProgramAndTheNewVersionStartsAfterIt)
{
    // An application folder of 1.2.0 with 3 MiB of data that does not compress.
    std::vector<ZipEntry> entries = folderEntries("1.2.0", mainProgramScript(true));
    std::string data(3 << 20, '\0');
    // A generator with a fixed start value gives the same bytes on each run. quint32 wraps around
    // by definition, and the top byte is taken because the low bits of such a generator repeat
    // after short periods.
    quint32 x = 12345;
    for (char& c : data)
        c = static_cast<char>((x = x * 1664525u + 1013904223u) >> 24);
    entries.push_back({ "Contents/Resources/data.bin", data });
    const std::string package = packageOf(entries);
    env.set("LUMO_TEST_OUT", (home.path() + "/started.txt").toStdString());
    DialogUpdating* dialog = acceptOffer(package, sha256Hex(package));
    ASSERT_NE(dialog, nullptr);
    int barAtAccept = -1;
    QString sizesAtAccept;
    bool onGuiThread = false;
    // Without a context object the lambda runs directly in the thread that emits accepted, which
    // is how the thread check works. Bar and label are copied here because the dialog need not
    // exist any more once the window has closed.
    QObject::connect(dialog, &QDialog::accepted, [&] {
        barAtAccept = dialog->findChild<QProgressBar*>("progressBar")->value();
        sizesAtAccept = dialog->findChild<QLabel*>("lblDownSize")->text();
        onGuiThread = QThread::currentThread() == qApp->thread();
    });
    // The hidden window marks the end of the first half; the 10 s cover download, digest check and
    // unpacking.
    ASSERT_TRUE(updateWaitUntil([this] { return !window.isVisible(); }, 10000));
    EXPECT_EQ(barAtAccept, 100);
    // The data alone is 3072 KB and the other entries come on top, so the whole megabytes are 3
    // and the label shows 3 + 1. Compressible data would have made a smaller package and another
    // text.
    EXPECT_TRUE(sizesAtAccept.startsWith("4 M / 4 M   ")) << sizesAtAccept.toStdString();
    EXPECT_TRUE(onGuiThread);
    EXPECT_TRUE(g_IsAppWillBeForceTerminated) << "the main window closes without its exit question";
    EXPECT_EQ(installedVersion(), "1.0.0") << "the folder changes only after the program's end";
    // The package has been unpacked by now: one prepared folder waits for the swap, and the
    // downloaded file is already deleted.
    EXPECT_EQ(preparedFolders().size(), 1);
    EXPECT_FALSE(QFileInfo::exists(downloadFolder() + "/package"));
    // TearDown calls uinit again on the same manager, so a second call has to be harmless.
    manager->uinit();
    browla::UpdateInstaller::finish(); // the end of the process
    EXPECT_EQ(installedVersion(), "1.2.0");
    EXPECT_TRUE(preparedFolders().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(home.path() + "/started.txt")) << "the new main program ran";
    // With false the list holds bare event ids; without it an entry reads id=message, which the
    // last check needs.
    const QStringList events = updateEvents(false);
    for (const char* id :
        { "qt_checkUpdate", "qt_onNewVersion", "slot_new_version", "ui_upgrade_begin", "ui_upgrade_download_begin",
            "ui_upgrade_download_success", "ui_upgrade_start_install", "qt_onExitApp", "quitAppForUpdate" })
        EXPECT_TRUE(events.contains(id)) << id;
    EXPECT_TRUE(updateEvents().contains("qt_onExitApp=restart:1 reload:0"));
}

TEST_F(UpdateFlowTest, DigestMismatchFailsAndStagesNothing)
{
    // These bytes are no archive. The logged reason still names the digest, so the comparison
    // comes before any attempt to unpack.
    const std::string package(64 << 10, 'v');
    ASSERT_NE(acceptOffer(package, sha256Hex("another package")), nullptr);
    ASSERT_TRUE(updateWaitUntil([] { return !g_updatingDialog; }, 10000));
    // The notice may open a little after the progress dialog is gone, hence a second wait instead
    // of a direct check.
    EXPECT_TRUE(updateWaitUntil([this] { return openDialogs<DialogUpdateCanceled>(window).size() == 1; }));
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(g_IsAppWillBeForceTerminated);
    EXPECT_TRUE(updateEvents().contains("ui_upgrade_download_failed=package digest does not match"));
    EXPECT_FALSE(QFileInfo::exists(downloadFolder() + "/package"));
    EXPECT_TRUE(preparedFolders().isEmpty());
    EXPECT_EQ(installedVersion(), "1.0.0");
}

namespace {

// A widget that owns one browser view.
class ViewOwner : public QWidget, public CefTopLevelWidgetBase
{
public:
    void connectCefViewSignals(CefView*) override { }
    void disconnectCefViewSiganls(CefView*) override { }
    QWidget* getWidget() override { return this; }
};

} // namespace

TEST_F(UpdateFlowTest, APagesManualCheckShowsTheUpdateDialog)
{
    const std::string package(4 << 10, 'p');
    serveManifest(manifestJson("1.2.0", "promot", "/update/package", static_cast<long long>(package.size()),
        sha256Hex(package), "新版本", key.sign("1.2.0", sha256Hex(package))));
    LocalServer pages;
    // The script calls the bridge while the page loads, so opening the address is all it takes to
    // start the check.
    pages.setReply("GET", "/check",
        { 200, "<html><head><title>Check</title><script>NaBridge.checkUpdateManual();</script></head></html>",
            { { "Content-Type", "text/html" } } });
    ASSERT_TRUE(pages.start());
    // The page server's pages get the bridge: its origin joins the shipped configuration.
    QFile config(resources + "/config.json");
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    QJsonObject o = QJsonDocument::fromJson(config.readAll()).object();
    config.close();
    // The file is read and written back whole to keep its other keys, while bridgeOrigins becomes
    // a list of this one origin. It has to be on disk before the view opens the page.
    o["bridgeOrigins"] = QJsonArray { QString::fromStdString(pages.baseUrl()) };
    writeFile(resources + "/config.json", QJsonDocument(o).toJson().toStdString());

    CefSimplehandler::SetRendererProgram(LUMO_HELPER_PROGRAM);
    ViewOwner owner;
    CefView* view = nullptr;
    owner.createCefView(&owner, QString::fromStdString(pages.baseUrl() + "/check"), QRect(0, 0, 320, 240), view);
    // Allows more time than the other waits, since a renderer process has to start and load the
    // page before the check even begins.
    EXPECT_TRUE(updateWaitUntil([this] { return openDialogs<DialogUpdate>(window).size() == 1; }, 15000));
    EXPECT_TRUE(updateEvents(false).contains("qt_onNewVersion"));
    for (DialogUpdate* dialog : openDialogs<DialogUpdate>(window))
        dialog->reject();
    // Closing a browser takes a while, so the view is kept and polled until it reports closed, and
    // deleted only then. The renderer program is set for the whole process and is cleared last.
    owner.CloseAllCefView();
    updateWaitUntil([&] { return view->IsBrowserClosed(); }, 5000);
    owner.delCefView(view);
    CefSimplehandler::SetRendererProgram(std::string());
}
