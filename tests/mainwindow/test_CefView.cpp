/*
 * Takes a CefView through its life against a renderer process: loading, calls into the page,
 * failed loads, a killed or stopped renderer, masks, closing and pages started ahead. The served
 * pages write what reaches them into their title, and the fixture keeps titles and signals in
 * Events, which the tests poll with waitUntil. Closing takes two steps: a close request, then
 * delCefView, which is refused until before-close has arrived. The engine, renderer program and
 * main window are process-wide settings, so SetUp sets them and TearDown replaces them.
 */
#include "BridgeOriginConfig.h"
#include "BrowlaTestSupport.h"
#include "CefTopLevelWidgetBase.h"
#include "CefView.h"
#include "CefViewImplementation.h"
#include "CefWindow.h"
#include "ClassroomCrashWidget.h"
#include "NetworkErrorWidget.h"
#include "Ui_ClassroomCrashWidget.h"
#include "Util.h"

#include "../support/LocalServer.h"

#include <browla/CefSimplehandler.h>
#include <cefhost/WebViewContext.h>
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>
#include <QMutex>
#include <QStackedWidget>
#include <QTcpServer>
#include <QTemporaryDir>

#include <csignal>
#include <sys/types.h>

namespace {

// The page for the script host brings its own small document. Setting an element's style puts
// "style:" and the value into the title, and removing a child puts "removed" there, so a test sees
// what the mask scripts did. The two bridge callbacks join their arguments with colons in the same
// way.
const char kPage[] = R"(<html><head><title>Start</title><script>
document.body = { appendChild: function (e) {}, removeChild: function (e) { document.title = "removed"; } };
document.createElement = function (tag) {
    var el = {};
    Object.defineProperty(el, "style", { set: function (v) { document.title = "style:" + v; } });
    return el;
};
NaBridge.LumoVx.CallLumoRegisterCallBack("systemInfoCallBack", function (name, json) {
    document.title = "sys:" + name + ":" + json;
});
NaBridge.LumoVx.CallLumoRegisterCallBack("imageDataCallBack", function (name, buffer, bytes, w, h, x, y) {
    document.title = ["img", name, buffer.byteLength, bytes, w, h, x, y].join(":");
});
</script></head><body></body></html>)";

// The same page on a real document: what the mask scripts do to the page's elements goes to the title.
const char kRealPage[] = R"(<html><head><title>Start</title><style>body { background: white; }</style><script>
addEventListener("DOMContentLoaded", function () {
    new MutationObserver(function (records) {
        records.forEach(function (r) {
            if (r.removedNodes.length) document.title = "removed";
            if (r.type === "attributes") document.title = "style:opacity:" + r.target.style.opacity;
        });
    }).observe(document.body, { childList: true, subtree: true, attributes: true, attributeFilter: ["style"] });
});
NaBridge.LumoVx.CallLumoRegisterCallBack("systemInfoCallBack", function (name, json) {
    document.title = "sys:" + name + ":" + json;
});
NaBridge.LumoVx.CallLumoRegisterCallBack("imageDataCallBack", function (name, buffer, bytes, w, h, x, y) {
    document.title = ["img", name, buffer.byteLength, bytes, w, h, x, y].join(":");
});
</script></head><body><h1>Page</h1></body></html>)";

// A widget that owns views, counting how often it connects one.
class Owner : public QWidget, public CefTopLevelWidgetBase
{
public:
    void connectCefViewSignals(CefView* view) override
    {
        ++connects;
        // Calling an empty std::function would throw, so an owner without a hook skips it.
        if (onConnect)
            onConnect(view);
    }
    void disconnectCefViewSiganls(CefView*) override { ++disconnects; }
    QWidget* getWidget() override { return this; }
    int connects = 0;
    int disconnects = 0;
    std::function<void(CefView*)> onConnect;
};

// What the framework reported, recorded on the reporting thread.
struct Events
{
    // Guards order and title, which are written on the emitting thread and read by the test's
    // thread.
    QMutex mutex;
    QStringList order;
    QString title;
    // Written before add("created") takes the lock, so whoever has seen "created" under the lock
    // also sees this value.
    Qt::HANDLE createdThread = nullptr;
    // Needs no lock: its connection is not a direct one, so it is set on the view's own thread.
    bool beforeClose = false;

    void add(const QString& e)
    {
        QMutexLocker lock(&mutex);
        order << e;
    }
    QString lastTitle()
    {
        QMutexLocker lock(&mutex);
        return title;
    }
};

// Run on the script host and on WebKit web views (which need an X11 display; skipped without one).
class CefViewTest : public ::testing::TestWithParam<const char*>
{
protected:
    bool webkit() const { return std::string(GetParam()) == "webkit"; }

    void SetUp() override
    {
        // A skip leaves SetUp here but TearDown still runs, so TearDown has to cope with no view
        // and a null bridgeConfig.
        if (webkit() && !cefhost::WebViewContext::initialize())
            GTEST_SKIP() << "no X11 display for WebKit";
        CefSimplehandler::SetBrowserEngine(GetParam());
        CefSimplehandler::SetRendererProgram(LUMO_HELPER_PROGRAM);
        // Set anew for each test, because one test lowers it to 100 ms and TearDown does not put
        // it back.
        CefSimplehandler::SetCloseTimeout(2000);
        // WebKit has real elements to observe, while the script host needs the page that defines
        // its own document.
        server.setReply("GET", "/page", { 200, webkit() ? kRealPage : kPage, { { "Content-Type", "text/html" } } });
        ASSERT_TRUE(server.start());
        // The page server's pages get the bridge.
        bridgeConfig = std::make_unique<BridgeOriginConfig>(server.baseUrl());
        owner.resize(640, 480);
        // Has to be in place before the first open(), because createCefView connects the view
        // while it is being added.
        owner.onConnect = [this](CefView* view) { watch(view); };
        Util_SetMainWindow(&mainWindow);
    }
    void TearDown() override
    {
        CefSimplehandler::EndPrestartedBrowser();
        owner.CloseAllCefView();
        // The pointer refers to a member of this fixture, so it is cleared before the fixture is
        // destroyed.
        Util_SetMainWindow(nullptr);
        CefSimplehandler::SetRendererProgram(std::string());
        CefSimplehandler::SetBrowserEngine(std::string());
        bridgeConfig.reset();
    }

    CefView* open(const QString& url)
    {
        CefView* view = nullptr;
        // The view comes back through the last argument, already passed to watch().
        owner.createCefView(&owner, url, QRect(0, 0, 640, 480), view);
        return view;
    }

    // Connected by the owner as the view joins its table, before the framework can report anything.
    void watch(CefView* view)
    {
        // The direct connection makes the handler run on the emitting thread. A queued one would
        // run on the view's thread, and the recorded thread ID would say nothing about the
        // framework.
        QObject::connect(
            view, &CefView::browserCreated, view,
            [this](CefView*) {
                events.createdThread = QThread::currentThreadId();
                events.add("created");
            },
            Qt::DirectConnection);
        QObject::connect(
            view, &CefView::browserLoadEnd, view, [this](CefView*) { events.add("loadEnd"); }, Qt::DirectConnection);
        QObject::connect(
            view, &CefView::setWindowTitle, view,
            [this](QString t) {
                // This also runs on the emitting thread, so the title is written under the lock
                // that lastTitle() takes.
                QMutexLocker lock(&events.mutex);
                events.title = t;
            },
            Qt::DirectConnection);
        // Delivered through the event loop when emitted on another thread, so a test has to keep
        // the loop running, as waitUntil does, to see the flag change.
        QObject::connect(view, &CefView::browserOnBeforeClose, view, [this](CefView*) { events.beforeClose = true; });
    }
    QString pageUrl() const { return QString::fromStdString(server.baseUrl()) + "/page"; }

    // Closes the view through the deferred close and deletes it once the framework reports before-close.
    void closeAndDelete(CefView* view)
    {
        // Needs a view with a live browser. Without one the close completes at once, and the first
        // delCefView would succeed instead of being refused. A failed ASSERT here leaves only this
        // helper, not the calling test.
        view->hide();
        view->closeBrowserSiangl();
        EXPECT_FALSE(owner.delCefView(view)) << "refused before the framework's before-close";
        ASSERT_TRUE(waitUntil([this] { return events.beforeClose; }));
        EXPECT_TRUE(owner.delCefView(view));
        EXPECT_TRUE(owner.isAllBrowserClosed());
    }

    LocalServer server;
    std::unique_ptr<BridgeOriginConfig> bridgeConfig;
    Owner owner;
    StandInMainWindow mainWindow;
    Events events;
};

TEST_P(CefViewTest, PageLoadsOnTheHelperAndReportsFromFrameworkThreads)
{
    CefView* view = open(pageUrl());
    ASSERT_TRUE(waitUntil([this] { return events.lastTitle() == "Start"; }));
    EXPECT_NE(events.createdThread, nullptr);
    EXPECT_NE(events.createdThread, QThread::currentThreadId());
    {
        // The block ends the lock before the next lastTitle(), which takes the same non-recursive
        // mutex and would otherwise deadlock.
        QMutexLocker lock(&events.mutex);
        ASSERT_GE(events.order.size(), 2);
        EXPECT_EQ(events.order.at(0), "created");
        EXPECT_EQ(events.order.at(1), "loadEnd");
    }
    EXPECT_EQ(view->browserCurrentUrl(), pageUrl());
    EXPECT_EQ(view->pageStack()->currentIndex(), 0);

    // A page function called by name runs in the page's bridge: here it asks the main program to open a URL.
    QStringList opened;
    QObject::connect(view, &CefView::signal_OpenUrl, view, [&](QString url) { opened << url; });
    // The result 1 means that the call was handed on, not that the page has run it; the effect is
    // awaited separately. A closing view answers 0.
    EXPECT_EQ(view->V8HandlerExecute("CallLumoNative", { "openUrl", "https://example.com/a?b=1" }), 1);
    EXPECT_TRUE(waitUntil([&] { return opened == QStringList { "https://example.com/a?b=1" }; })) << opened.size();

    view->V8HandlerExecute("systemInfoCallBack", { "{\"cpu\":3}" });
    EXPECT_TRUE(waitUntil([this] { return events.lastTitle() == "sys:systemInfoCallBack:{\"cpu\":3}"; }))
        << events.lastTitle().toStdString();
    // The buffer has the stated size of 400 bytes although the file cannot be read. The title
    // shows its length first, then the arguments 400, 10, 10, 1 and 2.
    view->V8HandlerExecute("imageDataCallBack", "/nonexistent/marker.raw", 400, 10, 10, 1, 2);
    EXPECT_TRUE(waitUntil([this] {
        return events.lastTitle() == "img:imageDataCallBack:400:400:10:10:1:2"; // no such file: zeros
    })) << events.lastTitle().toStdString();

    // The mask's opacity is half the given value: 0.3 gives 0.15 here, and 1 gives 0.5 below. The
    // first call goes through the owner to its views, the second straight to the view. Comparing
    // only the end of the title suits both pages.
    owner.showBrowserOpacityAlphaLayoutMask(0.3);
    EXPECT_TRUE(waitUntil([this] { return events.lastTitle().endsWith("opacity:0.15"); }))
        << events.lastTitle().toStdString();
    view->showBrowserOpacityAlphaLayoutMask(1);
    EXPECT_TRUE(waitUntil([this] { return events.lastTitle().endsWith("opacity:0.5"); }))
        << events.lastTitle().toStdString();
    // A value this close to zero counts as no mask, so the element is removed instead of getting
    // an opacity of 0.00000025.
    view->showBrowserOpacityAlphaLayoutMask(0.0000005);
    EXPECT_TRUE(waitUntil([this] { return events.lastTitle() == "removed"; })) << events.lastTitle().toStdString();

    closeAndDelete(view);
    // The view is used once more after delCefView has accepted it, so the object has to outlive
    // that call.
    EXPECT_EQ(view->V8HandlerExecute("CallLumoNative", { "openUrl", "https://example.com/" }), 0)
        << "nothing reaches a closing view";
}

TEST_P(CefViewTest, FailedLoadShowsTheErrorPageWithTheUrl)
{
    QTcpServer closed;
    // Listening obtains a free port from the system. Closing the server again leaves an address
    // where a connection is refused.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString url = QStringLiteral("http://127.0.0.1:%1/gone").arg(closed.serverPort());
    closed.close();
    CefView* view = open(url);
    bool networkError = false;
    // No event loop runs between open() and this connection, so a signal delivered through the
    // loop cannot be missed.
    QObject::connect(view, &CefView::signal_networkError, view, [&] { networkError = true; });
    ASSERT_TRUE(waitUntil([view] { return view->pageStack()->currentWidget() == view->errorPage(); }));
    EXPECT_EQ(view->errorPage()->property("url").toString(), url);
    EXPECT_TRUE(waitUntil([&] { return networkError; }));
    closeAndDelete(view);
}

TEST_P(CefViewTest, KilledRendererShowsTheCrashPageWhoseReloadOpensTheUrlAgain)
{
    CefView* view = open(pageUrl());
    ASSERT_TRUE(waitUntil([this] { return events.lastTitle() == "Start"; }));
    const long long pid = view->implementation()->handler()->RendererProcessId();
    // The check protects more than this test: kill() with 0 signals the whole process group of the
    // caller, and with -1 every process it may signal.
    ASSERT_GT(pid, 0);
    ::kill(static_cast<pid_t>(pid), SIGKILL);
    // SIGKILL cannot be handled, so the renderer gets no chance to report its end; the crash page
    // has to come from the main program noticing the loss.
    ASSERT_TRUE(waitUntil([view] { return view->pageStack()->currentWidget() == view->crashPage(); }));
    EXPECT_EQ(view->crashPage()->property("url").toString(), pageUrl());

    QStringList opened;
    QObject::connect(&mainWindow, &StandInMainWindow::signal_browserOnNewTab, [&](QString u) { opened << u; });
    // The click runs its slots synchronously, so the result can be compared without waiting. The
    // reload asks the main window for a new tab with the URL; the crashed view itself is closed
    // below.
    view->crashPage()->ui()->btnReload->click();
    EXPECT_EQ(opened, QStringList({ pageUrl() }));

    // The dead renderer's browser still reports before-close.
    closeAndDelete(view);
}

TEST_P(CefViewTest, HungRendererNeitherBlocksNorKeepsTheViewFromClosing)
{
    // Short enough for the test to outlast: a stopped renderer cannot answer the close, so
    // before-close has to come without its help.
    CefSimplehandler::SetCloseTimeout(100);
    CefView* view = open(pageUrl());
    ASSERT_TRUE(waitUntil([this] { return events.lastTitle() == "Start"; }));
    const pid_t pid = static_cast<pid_t>(view->implementation()->handler()->RendererProcessId());
    ASSERT_GT(pid, 0);
    ::kill(pid, SIGSTOP);
    QElapsedTimer timer;
    timer.start();
    // The call is accepted although the stopped process cannot run it, which shows that it does
    // not wait for an answer.
    EXPECT_EQ(view->V8HandlerExecute("CallLumoNative", { "snapShot", "" }), 1);
    owner.CloseAllCefView();
    // The limit is below the close timeout of 100 ms, so a GUI thread that sat out the timeout
    // would fail here.
    EXPECT_LT(timer.elapsed(), 50) << "the GUI thread does not wait for the renderer";
    EXPECT_TRUE(waitUntil([this] { return events.beforeClose; }, 3000));
    ::kill(pid, SIGCONT);
    EXPECT_TRUE(owner.delCefView(view));
}

TEST_P(CefViewTest, CloseAllTwiceIsHarmlessAndAddingTwiceConnectsOnce)
{
    CefView* view = open(pageUrl());
    // createCefView has already added the view, so this second add must leave the count at 1.
    owner.addCefView(view);
    EXPECT_EQ(owner.connects, 1);
    ASSERT_TRUE(waitUntil([this] { return events.lastTitle() == "Start"; }));
    EXPECT_FALSE(owner.isAllBrowserClosing());
    owner.CloseAllCefView();
    owner.CloseAllCefView();
    // Closing is true as soon as every view has been asked to close. Closed becomes true only
    // after before-close and delCefView.
    EXPECT_TRUE(owner.isAllBrowserClosing());
    EXPECT_FALSE(owner.isAllBrowserClosed());
    EXPECT_FALSE(owner.delCefView(view));
    ASSERT_TRUE(waitUntil([this] { return events.beforeClose; }));
    EXPECT_TRUE(owner.delCefView(view));
    // Two close requests still lead to a single disconnect.
    EXPECT_EQ(owner.disconnects, 1);
    EXPECT_TRUE(owner.isAllBrowserClosed());
}

TEST_P(CefViewTest, ViewWithoutBrowserClosesAtOnce)
{
    // The renderer cannot start, so the view never gets a browser and reports -1 as its current
    // one. There is no before-close to wait for: the close is complete on return, and delCefView
    // accepts the view immediately.
    CefSimplehandler::SetRendererProgram("/nonexistent/renderer");
    CefView* view = open(pageUrl());
    EXPECT_EQ(view->implementation()->handler()->GetCurrentBrowser(), -1);
    view->showBrowserAlphaLayoutMask(true); // no browser: nothing to run
    view->closeBrowserSiangl();
    EXPECT_TRUE(view->IsBrowserClosed());
    EXPECT_TRUE(owner.delCefView(view));
    EXPECT_FALSE(owner.delCefView(view)) << "a late second before-close finds the view gone";
    EXPECT_TRUE(owner.isAllBrowserClosed());
    // With no view left, both questions are answered with yes.
    EXPECT_TRUE(owner.isAllBrowserClosing());
}

// Mean brightness of a picture, 0 to 255.
double brightness(const QImage& image)
{
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += qGray(image.pixel(x, y));
    // A null image has no pixels, and the check avoids dividing zero by zero.
    return image.isNull() ? 0 : sum / (image.width() * image.height());
}

TEST_P(CefViewTest, DarkMaskDarkensTheDrawnPage)
{
    if (!webkit())
        GTEST_SKIP() << "the script host draws no page";
    CefView* view = open(pageUrl());
    ASSERT_TRUE(waitUntil([this] { return events.lastTitle() == "Start"; }));
    QTemporaryDir shots;
    // With the environment variable set the pictures stay for inspection; otherwise they go with
    // the temporary directory at the end of the test.
    const QString folder
        = std::getenv("LUMO_SHOTS_DIR") ? QString::fromLocal8Bit(std::getenv("LUMO_SHOTS_DIR")) : shots.path();
    const auto snapshot = [&](const QString& name) {
        const QString file = folder + "/" + name + ".png";
        // An older picture in a kept folder would satisfy the size check below, so it is removed
        // first.
        QFile::remove(file);
        view->implementation()->handler()->WritePageSnapshot(file.toStdString());
        EXPECT_TRUE(waitUntil([&] { return QFileInfo(file).size() > 0; })) << name.toStdString();
        return QImage(file);
    };
    const QImage before = snapshot("page-without-mask");
    view->showBrowserAlphaLayoutMask(true);
    // The title changes once the mask's style is set in the page, so the second picture is not
    // requested before that.
    ASSERT_TRUE(waitUntil([this] { return events.lastTitle() == "style:opacity:0.7"; }))
        << events.lastTitle().toStdString();
    const QImage after = snapshot("page-with-dark-mask");
    ASSERT_FALSE(before.isNull());
    ASSERT_FALSE(after.isNull());
    // A white page under black at 0.7: about 0.3 of its brightness is left.
    EXPECT_GT(brightness(before), 200);
    // White at 255 drops to about 76 under the mask, while the limit is about 115, which leaves
    // room for text and rendering differences.
    EXPECT_LT(brightness(after), brightness(before) * 0.45);
    closeAndDelete(view);
}

// A page started ahead (the program starts its start page while it builds its window) belongs to the first view
// for its address, with every event it had before that view was there; a first view for another address ends it.
TEST_P(CefViewTest, PageStartedAheadGoesToTheFirstViewOnlyForItsAddress)
{
    if (!webkit())
        GTEST_SKIP() << "pages start ahead on WebKit only";
    // The script tag at the end of the body is a marker: its fetch shows that the parser has read
    // the whole page before any view exists.
    server.setReply("GET", "/ahead",
        { 200, QString(kRealPage).replace("</body>", "<script src=\"/parsed.js\"></script></body>").toStdString(),
            { { "Content-Type", "text/html" } } });
    server.setReply("GET", "/parsed.js", { 200, "", { { "Content-Type", "text/javascript" } } });
    server.setReply("GET", "/other", { 200, "<title>Other</title>", { { "Content-Type", "text/html" } } });
    const auto fetches = [this](const std::string& path) {
        int n = 0;
        // The server keeps its requests for the whole test, so callers compare a count with an
        // earlier one instead of with a fixed number.
        for (const LocalServer::Request& r : server.requests())
            n += r.path == path;
        return n;
    };
    const QString ahead = QString::fromStdString(server.baseUrl()) + "/ahead";
    const struct
    {
        const char* path; // the first view's
        const char* title; // its page's
    } cases[] = { { "/ahead", "Start" }, { "/other", "Other" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Taken before the page is started ahead, so that its own fetch is counted too.
        const int before = fetches(c.path);
        const int parsed = fetches("/parsed.js");
        CefSimplehandler::PrestartBrowser(ahead.toStdString());
        // The page was read before any view asked for it.
        ASSERT_TRUE(waitUntil([&] { return fetches("/parsed.js") > parsed; }));
        CefView* view = open(QString::fromStdString(server.baseUrl()) + c.path);
        ASSERT_TRUE(waitUntil([&] { return events.lastTitle() == c.title; })) << events.lastTitle().toStdString();
        {
            QMutexLocker lock(&events.mutex);
            // The view gets both events although the page may have had them before the view
            // existed. In the second case the exact list also shows that nothing of the dropped
            // page leaks in.
            EXPECT_EQ(events.order, QStringList({ "created", "loadEnd" }));
        }
        // For "/ahead" the one fetch is that of the early start, so the view did not load the page
        // again. For "/other" it is the view's own load.
        EXPECT_EQ(fetches(c.path) - before, 1);
        // Only this page registers the callback; "/other" is nothing but a title.
        if (std::string(c.path) == "/ahead") {
            // The page's bridge answers the view.
            view->V8HandlerExecute("systemInfoCallBack", { "{}" });
            EXPECT_TRUE(waitUntil([this] { return events.lastTitle() == "sys:systemInfoCallBack:{}"; }));
        }
        closeAndDelete(view);
        // Both cases share one Events object. With beforeClose left true, the next closeAndDelete
        // would not wait for its own view, and an old title or order would spoil the checks.
        events.order.clear();
        events.title.clear();
        events.beforeClose = false;
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, CefViewTest, ::testing::Values("script", "webkit"),
    [](const ::testing::TestParamInfo<const char*>& info) {
        return std::string(info.param) == "webkit" ? std::string("WebKit") : std::string("Script");
    });

TEST(CefWindowTest, SizeSpansTheGeometryEdgesIncluded)
{
    CefWindow window;
    // A QRect built from two points includes both corners: 109 - 10 + 1 = 100 wide and 219 - 20 +
    // 1 = 200 high.
    window.setGeometry(QRect(QPoint(10, 20), QPoint(109, 219)));
    EXPECT_EQ(window.size(), QSize(100, 200));
    int resizes = 0;
    // Connected after setGeometry, so only a signal from updateCefBrowserWindow is counted.
    QObject::connect(&window, &CefWindow::signalResize, [&] { ++resizes; });
    window.updateCefBrowserWindow();
    EXPECT_EQ(resizes, 1);
}

} // namespace
