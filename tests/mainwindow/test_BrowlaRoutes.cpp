/*
 * A page from a local server sends nine messages through native.report, and the test checks where
 * each one lands: four in the application callback, four as signals of the view, and the unknown
 * last one in neither. RecordingCallback and Owner turn each arrival into a short text, so order
 * and arguments are compared together. The callback and the renderer program have to be set before
 * the view is created, and the view is deleted only after its before-close signal.
 */
#include "BrowlaTestSupport.h"
#include "CefTopLevelWidgetBase.h"
#include "CefView.h"
#include "Util.h"

#include "../support/LocalServer.h"

#include <browla/CefSimplehandler.h>
#include <browla/IInterfaceCallback.h>
#include <cefhost/WebViewContext.h>
#include <gtest/gtest.h>

#include <QMutex>
#include <QStringList>

namespace {

// Messages the page sends through the test renderer's native.report(name, ...).
const char kPage[] = R"(<html><head><title>Routes</title><script>
native.report("msg_new_tab", "http://127.0.0.1/tab");
native.report("msg_enter_web_class", "http://127.0.0.1/class", "t", "c", "s", "auth", "p", "tok");
native.report("msg_open_class_v2", "na", "42", "extra");
native.report("msg_js_call", "exitClassRoom", []);
native.report("openUrl", "http://127.0.0.1/open");
native.report("snapShot");
native.report("makeMarker");
native.report("msg_DBContainterToOrvale", "cmd-1");
native.report("msg_no_such_route", "ignored");
</script></head><body></body></html>)";

// add() and calls() take the same mutex, so the test can poll the list while another thread is
// still recording.
class RecordingCallback : public browla::IInterfaceCallback
{
public:
    void ReportQos(const char*, const char*) override { }
    void WriteLog(const char*) override { }
    void IgnoredCallback() override { }
    void SetOrvaleConfig(const char*, const char*) override { }
    void EnableQMLEffects(bool) override { }
    void SetSliceCheckConfig(browla::SliceCheckConfig, int) override { }
    void SaveNetCacheQoe(const char*) override { }
    void EnterWebClass(const char* url, const char* type, const char* classID, const char* studentID,
        const char* authorization, const char* parentId, const char* token) override
    {
        // Joins all seven arguments in order, so a dropped or swapped one changes the text.
        add(QStringList { "web", url, type, classID, studentID, authorization, parentId, token }.join('|'));
    }
    void EnterNAClass(
        const char* type, const char* classID, const char*, const char*, const char*, const char*) override
    {
        // Keeps only the type and the class ID; the page's "extra" argument is therefore not
        // checked.
        add(QStringList { "na", type, classID }.join('|'));
    }
    void OpenNewTab(const char* url) override { add(QStringLiteral("tab|%1").arg(url)); }
    void ExitClass() override { add(QStringLiteral("exit")); }

    QStringList calls()
    {
        QMutexLocker lock(&mutex);
        return recorded;
    }

private:
    void add(const QString& call)
    {
        QMutexLocker lock(&mutex);
        recorded << call;
    }
    QMutex mutex;
    QStringList recorded;
};

class Owner : public QWidget, public CefTopLevelWidgetBase
{
public:
    // With this as the context object, a signal emitted on another thread is queued to the owner's
    // thread, so viewEvents and closed need no lock.
    void connectCefViewSignals(CefView* view) override
    {
        QObject::connect(view, &CefView::signal_OpenUrl, this, [this](QString u) { viewEvents << "open|" + u; });
        QObject::connect(view, &CefView::signal_SnapShot, this, [this] { viewEvents << "snapshot"; });
        QObject::connect(view, &CefView::signal_MakeMarker, this, [this] { viewEvents << "marker"; });
        QObject::connect(
            view, &CefView::signal_DBContainerCMDToOrvale, this, [this](QString c) { viewEvents << "db|" + c; });
        QObject::connect(view, &CefView::browserOnBeforeClose, this, [this](CefView*) { closed = true; });
    }
    void disconnectCefViewSiganls(CefView*) override { }
    QWidget* getWidget() override { return this; }
    QStringList viewEvents;
    bool closed = false;
};

// Run on the script host and on WebKit web views (which need an X11 display; skipped without one).
class BrowlaRoutes : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        // The skip comes before any setting is changed. TearDown still runs after it.
        if (std::string(GetParam()) == "webkit" && !cefhost::WebViewContext::initialize())
            GTEST_SKIP() << "no X11 display for WebKit";
        CefSimplehandler::SetBrowserEngine(GetParam());
        CefSimplehandler::SetRendererExtensionDirectory(LUMO_TEST_EXTENSION_DIR);
    }
    void TearDown() override
    {
        // Both settings are static and outlive the fixture, so they are overwritten here to keep
        // them from reaching the next test.
        CefSimplehandler::SetBrowserEngine(std::string());
        CefSimplehandler::SetRendererExtensionDirectory(std::string());
    }
};

INSTANTIATE_TEST_SUITE_P(Backends, BrowlaRoutes, ::testing::Values("script", "webkit"),
    [](const ::testing::TestParamInfo<const char*>& info) {
        return std::string(info.param) == "webkit" ? std::string("WebKit") : std::string("Script");
    });

TEST_P(BrowlaRoutes, RendererMessagesReachTheApplicationCallbackAndTheView)
{
    LocalServer server;
    server.setReply("GET", "/routes", { 200, kPage, { { "Content-Type", "text/html" } } });
    ASSERT_TRUE(server.start());
    RecordingCallback callback;
    browla::SetCallback(&callback);
    CefSimplehandler::SetRendererProgram(LUMO_TEST_RENDERER);

    Owner owner;
    CefView* view = nullptr;
    owner.createCefView(&owner, QString::fromStdString(server.baseUrl()) + "/routes", QRect(0, 0, 320, 240), view);
    // Waits for both lists because the messages arrive asynchronously. Order is checked within
    // each list, not between the two.
    EXPECT_TRUE(waitUntil([&] { return callback.calls().size() == 4 && owner.viewEvents.size() == 4; }))
        << callback.calls().join(", ").toStdString() << " / " << owner.viewEvents.join(", ").toStdString();
    EXPECT_EQ(callback.calls(),
        QStringList({ "tab|http://127.0.0.1/tab", "web|http://127.0.0.1/class|t|c|s|auth|p|tok", "na|na|42", "exit" }));
    EXPECT_EQ(owner.viewEvents, QStringList({ "open|http://127.0.0.1/open", "snapshot", "marker", "db|cmd-1" }));

    // The callback is a local of this test, so it is unregistered before it goes out of scope.
    browla::SetCallback(nullptr);
    CefSimplehandler::SetRendererProgram(std::string());
    owner.CloseAllCefView();
    // The before-close signal has to arrive first, since delCefView refuses a view whose browser
    // is still closing.
    ASSERT_TRUE(waitUntil([&] { return owner.closed; }));
    EXPECT_TRUE(owner.delCefView(view));
}

} // namespace
