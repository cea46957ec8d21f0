// A school page on the real helper signs in, enters classes and leaves them through the real main window.
#include "BridgeOriginConfig.h"
#include "CInterfaceCallbackImpl.h"
#include "MainWindowFixture.h"
#include "Util.h"

#include "../support/LocalServer.h"

#include <CookieStore.h>
#include <Keychain.h>
#include <MemoryKeychain.h>
#include <browla/CefSimplehandler.h>
#include <browla/IInterfaceCallback.h>
#include <cefhost/WebViewContext.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStackedWidget>
#include <QStringList>

namespace {

// Five cookies are set, and the class is opened and left from the getCookie callback. openClassV2
// passes only the type and the class id, so student, auth, parent and token must come from the
// cookies. Two cookies have a third argument, 7; those are the ones expected in the jar file
// later. The Authorization value has quotes inside it on purpose of the check: the class must
// receive it without them.
const char kSignIn[] = R"(<html><head><title>Sign in</title><script>
NaBridge.setCookie("studentId", "700001");
NaBridge.setCookie("userName", "Ming");
NaBridge.setCookie("Authorization", '"auth-123"', 7);
NaBridge.setCookie("parentId", "800001");
NaBridge.setCookie("userToken", "token-9", 7);
NaBridge.getCookie(function (c) {
  document.title = "cookies " + Object.keys(c).length;
  NaBridge.openClassV2("1v1", "88", "{}");
  NaBridge.exitClassRoom();
});
</script></head><body></body></html>)";

// The word URL stands for the address of the running server; open() fills it in before the page is
// served.
const char kWebClass[] = R"(<html><head><title>Home</title><script>
NaBridge.cmd("enterWebClass", "URL/webclass?classId=5", "web", "5", "700001", "auth", "800001", "tok");
</script></head><body></body></html>)";

} // namespace

// SetUp() here prepares the server, keychain, bridge and callback but leaves out the base SetUp(),
// which open() runs once the page and the start address are in place. A test must therefore call
// open() before it uses the window.
class PageSignInTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        // setShared() hands back the keychain it replaces; TearDown() needs that one to restore
        // it.
        m_previousKeychain = macos::Keychain::setShared(m_keychain);
        ASSERT_TRUE(server.start());
        bridge = std::make_unique<BridgeOriginConfig>(server.baseUrl());
        browla::SetCallback(&callback);
    }
    // Serves the page, names it as the start address and only then runs the base SetUp(), so the
    // window finds both when it comes up. The order matters: a window made earlier would not start
    // on this page.
    void open(const char* path, const std::string& html)
    {
        std::string page = html;
        const std::string marker = "URL";
        // Only the first URL marker is replaced; a page without one is served unchanged.
        if (const size_t at = page.find(marker); at != std::string::npos)
            page.replace(at, marker.size(), server.baseUrl());
        server.setReply("GET", path, { 200, page, { { "Content-Type", "text/html" } } });
        qputenv("LUMO_START_URL", QByteArray::fromStdString(server.baseUrl() + path));
        MainWindowFixture::SetUp();
        Util_SetMainWindow(window.get());
    }
    // The base fixture goes down first, while the callback, the bridge settings and the memory
    // keychain are still in place. After that the pointers to the window and the callback are
    // cleared, so nothing global refers to objects that die with this test.
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        Util_SetMainWindow(nullptr);
        browla::SetCallback(nullptr);
        qunsetenv("LUMO_START_URL");
        bridge.reset();
        macos::Keychain::setShared(m_previousKeychain);
    }

    // Every log file of the main program, flushed first.
    QByteArray readLogs() const
    {
        CLocalLog::ShareInstance()->flush();
        QByteArray all;
        for (const QFileInfo& f : QDir(home.logFolder()).entryInfoList({ "*.txt" }, QDir::Files)) {
            QFile file(f.absoluteFilePath());
            if (file.open(QIODevice::ReadOnly))
                all += file.readAll();
        }
        return all;
    }

    LocalServer server;
    // Held by pointer because it needs the address of the started server, and because one test
    // swaps it for a configuration with two origins.
    std::unique_ptr<BridgeOriginConfig> bridge;
    CInterfaceCallbackImpl callback;
    std::shared_ptr<macos::MemoryKeychain> m_keychain = std::make_shared<macos::MemoryKeychain>();
    std::shared_ptr<macos::Keychain> m_previousKeychain;
};

// Follows one sign-in through four places: the signal for each cookie, the class signal built from
// the cookies, the jar read again by a second store, and a search for the secrets in events and
// files.
TEST_F(PageSignInTest, TheCookiesOfThePageCarryItsNativeClassAndOnlyLastingOnesOutliveTheProgram)
{
    open("/start", kSignIn);
    CefView* view = window->mainCefView();
    ASSERT_NE(view, nullptr);
    QStringList cookieSignals;
    QObject::connect(view, &CefView::signal_WebSetCookie, window.get(),
        [&](QString url, int delay) { cookieSignals << QStringLiteral("%1|%2").arg(url).arg(delay); });
    QStringList classes;
    int exits = 0;
    QObject::connect(window.get(), &MainWindow::signal_ShowNAClassUI, window.get(),
        [&](QString type, QString classId, QString student, QString auth, QString parent, QString token) {
            classes << QStringList { type, classId, student, auth, parent, token }.join('|');
        });
    QObject::connect(window.get(), &MainWindow::signal_exitClass, window.get(), [&] { ++exits; });

    // Waits for the exit as well as the opening, so both bridge calls of the page have been
    // handled before anything is compared.
    ASSERT_TRUE(waitUntil([&] { return classes.size() == 1 && exits == 1; }, 15000))
        << classes.join(", ").toStdString();
    // 1v1 and 88 come from the openClassV2 call, the other four fields from the cookies, with the
    // quotes around auth-123 gone.
    EXPECT_EQ(classes.front(), "1v1|88|700001|auth-123|800001|token-9");
    const QString url = QString::fromStdString(server.baseUrl() + "/start");
    // One signal per setCookie call, five in all, each with the page address and the same delay,
    // whether or not the cookie was given the 7.
    EXPECT_EQ(cookieSignals, QStringList({ url + "|2", url + "|2", url + "|2", url + "|2", url + "|2" }));

    // What a restarted program reads back from its jar.
    browla::CookieStore restarted(home.appSupport().toStdString() + "/LuMoVenxo/Partitions/brenzo/Cookies.json");
    std::string names;
    for (const auto& c : restarted.forUrl(url.toStdString()))
        names += c.name + "=" + c.value + ";";
    // studentId, userName and parentId were set without a third argument and are absent. The
    // stored Authorization value still has its quotes, unlike the one in the class signal.
    EXPECT_EQ(names, "Authorization=\"auth-123\";userToken=token-9;");

    // The sign-in values reach no event, no log file and no clear file.
    for (const OutboxEvent& e : readAnalyticsOutbox())
        EXPECT_FALSE(e.message.contains("auth-123") || e.message.contains("token-9")) << e.event.toStdString();
    // Hidden is needed because the data lies below .local, which the walk would otherwise pass by.
    // The cookie jar is among the files searched, so its raw bytes must not show the values that
    // the store above could read from it.
    QDirIterator files(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile f(files.next());
        if (f.fileName().contains("/run/") || !f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray data = f.readAll();
        EXPECT_FALSE(data.contains("auth-123") || data.contains("token-9")) << f.fileName().toStdString();
    }
}

TEST_F(PageSignInTest, EnterWebClassOpensTheWebClassInTheMainView)
{
    open("/home", kWebClass);
    CefView* before = window->mainCefView();
    QStringList webClasses;
    QObject::connect(window.get(), &MainWindow::signal_ShowWebClassUI, window.get(),
        [&](QString url, QString type, QString classId, QString, QString, QString, QString) {
            webClasses << QStringList { url, type, classId }.join('|');
        });
    // The old view may be deleted during the switch, so its pointer is only compared, never
    // followed. The null check covers a moment without a main view.
    ASSERT_TRUE(waitUntil([&] { return window->mainCefView() && window->mainCefView() != before; }, 15000));
    EXPECT_EQ(webClasses, QStringList({ QString::fromStdString(server.baseUrl()) + "/webclass?classId=5|web|5" }));
    EXPECT_EQ(window->subViewStack()->currentWidget(), window->mainCefView());
}

namespace {

// One case: a link is put at a path the program uses, pointing at a file or folder elsewhere in
// the home.
struct PlantedLink
{
    const char* place; // below the home
    bool folder; // the outside target is a folder
    // Becomes the end of the test name, so it must be unique and free of punctuation. The test
    // also compares it with "Logs" to choose the allowed number of refusals; rename both together.
    const char* name;
};

const PlantedLink kPlanted[] = {
    { "/.local/share/LuMoVenxo/Partitions/brenzo/Cookies.json", false, "Cookies" },
    { "/.local/share/LuMoVenxo/Report.dat", false, "Report" },
    { "/.local/share/LuMoVenxo/Report.dat.lock", false, "ReportLock" },
    { "/.local/state/Logs/BRENZO", true, "Logs" },
    { "/.local/share/LuMoVenxo/Partitions/brenzo/WebKit", true, "WebKit" },
};

// What is remembered of a target to prove it untouched. A file fills content and leaves entries
// empty; a folder does the reverse.
struct Snapshot
{
    QByteArray content;
    QFile::Permissions permissions;
    QDateTime modified;
    QStringList entries;
    bool operator==(const Snapshot& o) const
    {
        return content == o.content && permissions == o.permissions && modified == o.modified && entries == o.entries;
    }
};

Snapshot snapshot(const QString& path)
{
    Snapshot s;
    const QFileInfo info(path);
    s.permissions = info.permissions();
    s.modified = info.lastModified();
    if (info.isDir()) {
        s.entries = QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        // Writing to an existing file does not change the time of its folder, so the newest time
        // among the folder and its direct entries is kept. Contents are not read, and nothing
        // deeper than one level is looked at.
        for (const QString& e : s.entries)
            s.modified = std::max(s.modified, QFileInfo(path + "/" + e).lastModified());
    } else {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            s.content = f.readAll();
    }
    return s;
}

} // namespace

// On WebKit web views, the engine the client uses on X11 (skipped without a display).
class PlantedLinkTest : public PageSignInTest, public ::testing::WithParamInterface<PlantedLink>
{
protected:
    // The engine is chosen before a window exists, as open() creates that later in the test body.
    void SetUp() override
    {
        if (!cefhost::WebViewContext::initialize())
            GTEST_SKIP() << "no X11 display for WebKit";
        CefSimplehandler::SetBrowserEngine("webkit");
        PageSignInTest::SetUp();
    }
    void TearDown() override
    {
        PageSignInTest::TearDown();
        CefSimplehandler::SetBrowserEngine(std::string());
    }
};

// The link is planted before open(), so the program meets it from its first access on. The sign-in
// must still work, the target must stay equal to its snapshot, and the refusal must be reported
// without repeating.
TEST_P(PlantedLinkTest, ASignInLeavesTheOutsideTargetAsItWasWithOneRefusalLine)
{
    const PlantedLink planted = GetParam();
    const QString outside = home.path() + "/outside";
    const QString place = home.path() + planted.place;
    ASSERT_TRUE(QDir().mkpath(QFileInfo(place).absolutePath()));
    // A folder target gets a subfolder and a log file, so the snapshot notices a removed or
    // rewritten entry as well as an added one.
    if (planted.folder) {
        ASSERT_TRUE(QDir().mkpath(outside + "/inner"));
        QFile f(outside + "/RENDER_Log_20200101_000000_000.log");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the user's");
    } else {
        QFile f(outside);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[{\"name\":\"planted\"}]\n");
    }
    // This is mode 0704, which differs from the usual private modes 0700 and 0600; a permission
    // change that went through the link would show in the snapshot.
    ASSERT_TRUE(QFile::setPermissions(
        outside, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther));
    ASSERT_TRUE(QFile::link(outside, place));
    const Snapshot before = snapshot(outside);

    testing::internal::CaptureStderr(); // the helper's processes write to the same standard error
    open("/start", kSignIn);
    QStringList classes;
    QObject::connect(window.get(), &MainWindow::signal_ShowNAClassUI, window.get(),
        [&](QString type, QString classId) { classes << type + classId; });
    // The result is kept and asserted only after the capture has ended. An assertion here would
    // return with standard error still captured and without the text that explains the failure.
    const bool signedIn = waitUntil([&] { return classes.size() == 1; }, 15000);
    // TearDown() of the fixture calls this a second time after the test, so it has to bear being
    // run twice.
    MainWindowFixture::TearDown(); // every process has ended
    const QString err = QString::fromStdString(testing::internal::GetCapturedStderr());
    ASSERT_TRUE(signedIn) << err.toStdString();

    EXPECT_TRUE(snapshot(outside) == before) << "the outside target changed";
    // Both filters match parts of a line: it must hold "refusing" and the last part of the planted
    // path, such as Cookies.json.
    const QStringList refusals = err.split('\n').filter("refusing").filter(QFileInfo(place).fileName());
    EXPECT_GE(refusals.size(), 1) << err.toStdString();
    // The log folder is refused by the main program and by the renderer, each once.
    EXPECT_LE(refusals.size(), QByteArray(planted.name) == "Logs" ? 2 : 1) << refusals.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Links, PlantedLinkTest, ::testing::ValuesIn(kPlanted),
    [](const ::testing::TestParamInfo<PlantedLink>& info) { return std::string(info.param.name); });

// Six log calls carry a line break, a forged log heading and 50 MiB of filler each. They must come
// out as six shortened lines with the breaks escaped, in files that stay small.
TEST_F(PageSignInTest, PageLogLinesStayOneCappedLineAndTheLogFileRotatesAtItsCap)
{
    // Set before open() so that the limit is already there when the window starts.
    qputenv("LUMO_LOG_MAX_BYTES", "30000");
    open("/log", R"(<html><head><title>Log</title><script>
var big = 'y'.repeat(50 * 1024 * 1024);
for (var i = 0; i < 6; ++i) NaBridge.log('x\nFORGED 12/27 00:00:00_000 --进入NA教室成功\r\n' + big);
</script></head><body></body></html>)");
    const QDir logs(home.logFolder());
    EXPECT_TRUE(waitUntil([&] { return readLogs().count("FORGED") == 6; }, 30000)) << readLogs().count("FORGED");
    qunsetenv("LUMO_LOG_MAX_BYTES");
    const QByteArray all = readLogs();
    // The page sends real line breaks; the log must hold a backslash and a letter in their place,
    // directly followed by the filler.
    EXPECT_EQ(all.count("x\\nFORGED 12/27 00:00:00_000 --进入NA教室成功\\r\\nyyy"), 6) << "inside the page's own line";
    EXPECT_FALSE(all.contains("\nFORGED")) << "never a line of its own";
    EXPECT_EQ(all.count("more bytes)"), 6);
    const QFileInfoList files = logs.entryInfoList({ "*.txt" }, QDir::Files);
    EXPECT_EQ(files.size(), 2) << "the full file moved aside once";
    // The bound is 30000 + 54000 = 84000 bytes: the cap plus room for six shortened lines of up to
    // 9000 bytes. One uncut line would be over 52 million.
    for (const QFileInfo& f : files)
        EXPECT_LT(f.size(), 30000 + 6 * 9000) << f.fileName().toStdString();
}

TEST_F(PageSignInTest, ABridgedSubFrameOfAnotherOriginHasCookiesOfItsOwn)
{
    // On WebKit: frames that talk to each other.
    if (!cefhost::WebViewContext::initialize())
        GTEST_SKIP() << "no X11 display for WebKit";
    CefSimplehandler::SetBrowserEngine("webkit");
    // A failed ASSERT returns from the body at once, so the engine is put back by a destructor
    // rather than by a last statement.
    struct EngineBack
    {
        ~EngineBack() { CefSimplehandler::SetBrowserEngine(std::string()); }
    } engineBack;
    // The frame's server under another host name of the loopback: cookies are kept per host.
    LocalServer frameServer;
    ASSERT_TRUE(frameServer.start());
    const std::string frameOrigin = "http://localhost:" + std::to_string(frameServer.port());
    // Assigning the new object directly would build it before the old one is destroyed, and the
    // old one would then put its saved folder back over the new settings.
    bridge.reset(); // the old one puts its saved folder back
    bridge = std::make_unique<BridgeOriginConfig>(server.baseUrl(), frameOrigin);
    frameServer.setReply("GET", "/frame",
        { 200, R"(<script>
NaBridge.setCookie('who', 'frame', 0, function () {
  NaBridge.getCookie(function (c) { parent.postMessage(JSON.stringify(c), '*'); });
});
</script>)",
            { { "Content-Type", "text/html" } } });
    // The frame is added only after the main page has logged its own cookies, and the frame's
    // answer is logged by the main page too. Once "frame saw" is in the log, "main saw" is there
    // as well.
    std::string main = R"(<html><head><title>Main</title></head><body><script>
addEventListener('message', function (e) { NaBridge.log('frame saw ' + e.data); });
NaBridge.setCookie('mainOnly', '1', 0, function () {
  NaBridge.getCookie(function (c) {
    NaBridge.log('main saw ' + JSON.stringify(c));
    var f = document.createElement('iframe');
    f.src = 'FRAME/frame';
    document.body.appendChild(f);
  });
});
</script></body></html>)";
    // The search is case-sensitive, so it finds the placeholder and not the word frame in the log
    // text; 5 is the placeholder's length.
    main.replace(main.find("FRAME"), 5, frameOrigin);
    open("/main", main);
    ASSERT_TRUE(waitUntil([&] { return readLogs().contains("frame saw"); }, 15000)) << readLogs().toStdString();
    const QByteArray logs = readLogs();
    // The closing brace right after the value matters: a second cookie in either object would
    // break the match.
    EXPECT_TRUE(logs.contains("main saw {\"mainOnly\":\"1\"}")) << logs.toStdString();
    EXPECT_TRUE(logs.contains("frame saw {\"who\":\"frame\"}")) << logs.toStdString();
}
