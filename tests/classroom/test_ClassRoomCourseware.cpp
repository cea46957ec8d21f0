// Interactive courseware on the classroom screen: real browser views whose renderer is the engine layer's test
// renderer; the container pages from a local server record every cmd call in their title and announce themselves
// through the renderer messages a container sends.
#include "CConfigJson.h"
#include "CefTopLevelWidgetBase.h"
#include "CefView.h"
#include "CefViewImplementation.h"
#include "ClassRoomFixture.h"
#include "DisplayDynamicCoursewareInfoEvent.h"
#include "DisplayDynamicCoursewareInfoEvent_bz.h"
#include "DisplayPPTInfoEvent.h"
#include "DynamicCoursewareHistoryEvent_bz.h"
#include "DynamicCoursewarePPTBroadcastEventEvent.h"
#include "DynamicCoursewarePPTRetrieveEvent.h"
#include "DynamicCoursewarePPTStatusEvent.h"
#include "DynamicCoursewarePPTStatusEvent_bz.h"
#include "LocalServer.h"
#include "NetworkManager.h"
#include "OrvaleWrapper.h"
#include "PPTDownloadManager.h"
#include "ParlixSDkWrapper.h"
#include "SignallingEndpoint.h"

#include <browla/CefSimplehandler.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QStackedWidget>

#include <cstdlib>

using signallingtest::deliverPosted;
using signallingtest::qosMessages;
using signallingtest::waitUntil;

namespace {

// cmd(...) keeps its arguments, every call, as JSON in the page title.
const char kRecorder[] = R"(var calls = [];
function cmd() {
  var args = Array.prototype.slice.call(arguments);
  calls.push(args);
  document.title = JSON.stringify(calls);
  if (typeof onCmd === 'function') onCmd(args);
})";

// The vendor's container: ready at once, unless its user is "quiet".
const char kVendorContainer[] = R"(
if (location.href.indexOf('uid=quiet') < 0) native.report('msg_DCWContainerReady');)";

// The own container: ready at once; a courseware on a ".fail" domain fails to load, any other loads.
const char kOwnContainer[] = R"(
function onCmd(args) {
  if (args[0] === 'openBZDynamicSlide')
    native.report(args[1].indexOf('.fail/') >= 0 ? 'msg_BZDCWLoadError' : 'msg_BZDCWLoadReady');
}
native.report('msg_BZDCWContainerReady');)";

// The own container passing the courseware's messages on: shapes that are dropped first, then three statuses.
const char kRelayContainer[] = R"(
[ 'not json', '{"type":"other","content":"{\\"msgtype\\":\\"X\\",\\"data\\":\\"x\\"}"}', '{"type":"data","content":{}}',
  '{"type":"data","content":"[1]"}',
  '{"type":"data","content":"{\\"msgtype\\":\\"M\\",\\"data\\":\\"D\\"}"}',
  '{"type":"data","content":"{\\"msgtype\\":\\"M2\\",\\"data\\":{\\"page\\":2}}"}',
  '{"type":"data","content":"{\\"msgtype\\":\\"M3\\",\\"data\\":\\"第二页 ✓\\"}"}'
].forEach(function (text) { native.report('msg_BZDBContainterToOrvale', text); });)";

// Puts kRecorder before the given script in one script element, so cmd() and calls exist when the
// script runs. Function declarations are hoisted, so an onCmd() further down is found as well.
std::string page(const char* script)
{
    return std::string("<html><head><script>") + kRecorder + script + "</script></head><body></body></html>";
}

// The window that owns the views, as the main window does; it keeps each view's last title.
class TopLevel : public QWidget, public CefTopLevelWidgetBase
{
public:
    // Each recorded call rewrites the whole title, so keeping just the last one loses nothing: it
    // holds all calls so far. The window is the context object, so the connection ends with it.
    void connectCefViewSignals(CefView* view) override
    {
        QObject::connect(view, &CefView::setWindowTitle, this, [this, view](QString title) { titles[view] = title; });
    }
    void disconnectCefViewSiganls(CefView*) override { }
    QWidget* getWidget() override { return this; }

    // The cmd calls the view's page recorded so far.
    QJsonArray calls(CefView* view) const { return QJsonDocument::fromJson(titles.value(view).toUtf8()).array(); }

    // Keyed by the view's address and never cleared of closed views. An entry exists once a page
    // has set a title, which tests use as the sign that the page has run its script.
    QHash<CefView*, QString> titles;
};

// Builds one expected entry of the recorder: the command name followed by its arguments, all as
// texts.
QJsonArray call(std::initializer_list<QString> texts)
{
    QJsonArray array;
    for (const QString& text : texts)
        array.append(text);
    return array;
}

// Gives each test a room inside a TopLevel window, a local server with the container pages and a
// configuration that points to it. The tests send events to the room, wait for the view with
// nextView() and read the commands that reached the page with top.calls().
class ClassRoomCourseware : public ClassRoomFixture
{
protected:
    void SetUp() override
    {
        ClassRoomFixture::SetUp();
        // Engine and renderer are chosen before any view exists, since views start their browsers
        // with these settings.
        CefSimplehandler::SetBrowserEngine("script");
        CefSimplehandler::SetRendererProgram(LUMO_TEST_RENDERER);
        html("/dcw/app/container", kVendorContainer);
        html("/own", kOwnContainer);
        html("/relay", kRelayContainer);
        html("/quiet", "document.title = '[]';"); // loaded, announces nothing
        ASSERT_TRUE(server.start());
        // The "bz" list reads back last element first: A, B, C.
        configure(QString::fromStdString(server.baseUrl()), R"(["c.fail", "b.fail", "a.fail"])");
        ClassRoom::setOwnContainerPageForTests(QString::fromStdString(server.baseUrl()) + "/own");
        // The index of the domain in use is kept by the class and not by one room, so a test that
        // moved it on would change the first domain of the next test.
        ClassRoom::resetCoursewareDomainIndexForTests();
        top.resize(1149, 560);
        // The window becomes the room's parent while the fixture's pointer still owns the room, so
        // TearDown() must release the room before the window is destroyed.
        room->setParent(&top);
        room->classInfo().classroom = "room-1";
        room->classInfo().userId = "u-1";
        room->setClassIdsForTests("7", "9");
    }
    void TearDown() override
    {
        // The room goes first. The window is its parent and, as a member of this class, is
        // destroyed before the base fixture's pointer; a room still alive then would be deleted by
        // both.
        room.reset();
        top.CloseAllCefView();
        // Each view goes once its browser is closed (or was never created).
        EXPECT_TRUE(waitUntil(
            [this] {
                // delCefView() is tried on each pass, because a view can only go once its browser
                // has closed, and that needs the event loop.
                for (CefView* view : top.cefViews())
                    top.delCefView(view);
                return top.cefViews().isEmpty();
            },
            10000));
        // Views given up with deleteLater() are destroyed now, while the engine settings they were
        // made with still stand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CefSimplehandler::SetRendererProgram(std::string());
        CefSimplehandler::SetBrowserEngine(std::string());
        // The page, the domain index and the configuration path are static, so they outlive the
        // fixture and are put back for the next test.
        ClassRoom::setOwnContainerPageForTests(QString());
        ClassRoom::resetCoursewareDomainIndexForTests();
        CConfigJson::setConfigPathForTest(QString());
        CConfigJson::PureInstance();
        ClassRoomFixture::TearDown();
    }

    void html(const std::string& path, const char* script)
    {
        server.setReply("GET", path, { 200, page(script), { { "Content-Type", "text/html; charset=utf-8" } } });
    }
    // Writes a fresh config.json and has it read again. A test may call this once more after
    // SetUp() to replace the domains or the vendor's host; ownDomains is inserted as raw JSON and
    // must be a complete array.
    void configure(const QString& dcwHost, const QString& ownDomains)
    {
        const QString path = home.path() + "/config.json";
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // arg() with three strings replaces all the places in one pass, so a "%1" inside a value
        // would stay as it is. The "tobrin" service leads to the local server, where
        // projectPicture() sets its replies.
        file.write(QStringLiteral(R"({"dcwHost": "%1", "dcwDomain": "board.test", )"
                                  R"("dynamic_ppt_domain_list": {"bz": %2}, "service": {"tobrin": "%3"}})")
                       .arg(dcwHost, ownDomains, QString::fromStdString(server.baseUrl()))
                       .toUtf8());
        file.close();
        CConfigJson::setConfigPathForTest(path);
        CConfigJson::PureInstance();
    }

    // sendEvent() handles the event before it returns and does not take ownership, so events on
    // the stack are fine.
    void send(QEvent& event) { QApplication::sendEvent(room.get(), &event); }
    void showVendorCourseware(const QString& url = "https://cw.test/lesson", const QString& docId = "doc-1")
    {
        DisplayDynamicCoursewareInfoEvent event;
        event.slideUrl = url;
        event.docId = docId;
        send(event);
    }
    void showOwnCourseware(const QString& docId)
    {
        DisplayDynamicCoursewareInfoEvent_bz event;
        event.docId = docId;
        send(event);
    }
    void status(const QString& data)
    {
        DynamicCoursewarePPTStatusEvent event;
        event.data = data;
        send(event);
    }
    // One class-events reply with this project-picture status, handled.
    void projectPicture(int pictureStatus)
    {
        ClassRoom::resetInterfaceDomainForTests();
        // The 7 and 9 in the path are the ids given to setClassIdsForTests() in SetUp(); with
        // other ids the query would miss this reply.
        server.setReply("GET", "/class/7/native/student/9/events",
            { 200, "{\"projectDemo\":{\"status\":" + std::to_string(pictureStatus) + "}}", {} });
        // Counted before the query, because earlier calls of this helper have left their requests
        // in the list.
        const std::size_t asked = server.requests().size();
        room->slot_tobrinQuery();
        // The query is sent on a worker that may not have started yet: first the server sees it, then it ends.
        ASSERT_TRUE(waitUntil([&] {
            deliverPosted();
            return server.requests().size() > asked && NetworkManager::runningWorkers() == 0;
        }));
        // The worker may have posted its result just before it ended, after the last pass of the
        // loop above; this delivers it.
        deliverPosted();
    }
    // A vendor view whose container never announces itself, so its page stays not ready.
    CefView* quietVendorView()
    {
        room->setLineType(NA_CLASS_TYPE_DBY);
        // The user id becomes the uid of the container address, where kVendorContainer looks for
        // "quiet". It has to be set before the courseware is shown.
        room->classInfo().userId = "quiet";
        showVendorCourseware();
        return nextView();
    }
    // The view the screen creates on the next pass of the event loop.
    CefView* nextView(CefView* previous = nullptr)
    {
        // The outcome of the wait is not checked. After a time-out the result is null or still the
        // previous view, so callers assert that it is not null.
        waitUntil([&] { return room->coursewareView() && room->coursewareView() != previous; });
        return room->coursewareView();
    }
    // A view whose browser exists, so that closing it takes the framework's before-close.
    static bool browserCreated(CefView* view)
    {
        return waitUntil([view] {
            // The chain is built up step by step while the browser starts, so each link is checked
            // before the next is used; -1 stands for no browser yet.
            CefView::Implementation* impl = view->implementation();
            return impl && impl->handler() && impl->handler()->GetCurrentBrowser() != -1;
        });
    }
    // The view's browser closes without the screen asking; the browser host then deletes the view.
    void closeByItself(QPointer<CefView>& view)
    {
        ASSERT_TRUE(browserCreated(view));
        view->closeBrowserSiangl();
        // The QPointer turns null when the view is deleted, and testing it first keeps a deleted
        // view from being passed to delCefView().
        ASSERT_TRUE(waitUntil([&] { return !view || top.delCefView(view); }, 10000));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(view.isNull());
    }
    QString ownAddress(const QString& domain, const QString& sn) const
    {
        return domain + "/#/courseware/interactive?role=2&sn=" + sn + "&classid=7&userid=9&roomid=room-1";
    }

    // Declared before the window, so it is destroyed after it.
    LocalServer server;
    TopLevel top;
};

TEST_F(ClassRoomCourseware, StatusEventsBeforeTheVendorContainerIsReadyFollowTheOpenCommandInOrder)
{
    room->setLineType(NA_CLASS_TYPE_DBY);
    // The space and the ampersand show up at the end of the test as room%201%262. An ampersand
    // left as it is would cut the room id short and begin another parameter.
    room->classInfo().classroom = "room 1&2";
    showVendorCourseware();
    EXPECT_EQ(room->pptShowType(), 3);
    EXPECT_FALSE(room->coursewareView()) << "created on the next pass";
    CefView* view = nextView();
    ASSERT_TRUE(view);
    EXPECT_EQ(form()->stackedPPTWidget->currentWidget(), view);

    // Before any message of the page can arrive.
    status(R"({"page":1})");
    status(R"({"page":2})");
    status(QStringLiteral(R"({"text":"第三页 ✓"})"));
    // No event loop has run since the view was created, so the container cannot have announced
    // itself and all three events must be held.
    EXPECT_EQ(room->heldCoursewareEvents(), 3);
    EXPECT_EQ(qosMessages("app_ui_ppt_cache_in"), QStringList({ "PPTStatus", "PPTStatus", "PPTStatus" }));

    // Four calls: the open command and the three held statuses. Comparing the whole list then
    // proves the order, which matters because a status sent ahead of the open command would find
    // no courseware.
    ASSERT_TRUE(waitUntil([&] { return top.calls(view).size() == 4; }, 10000)) << top.titles.value(view).toStdString();
    EXPECT_EQ(top.calls(view),
        QJsonArray({ call({ "openDynamicSlide", "https://cw.test/lesson", "doc-1", "board.test" }),
            call({ "statusSet", R"({"page":1})" }), call({ "statusSet", R"({"page":2})" }),
            call({ "statusSet", QStringLiteral(R"({"text":"第三页 ✓"})") }) }));
    EXPECT_EQ(qosMessages("app_ui_ppt_cache_out"), QStringList({ "", "", "" }));
    EXPECT_EQ(room->heldCoursewareEvents(), 0);
    EXPECT_TRUE(room->coursewareReady());

    // Once ready, commands go straight to the page.
    DynamicCoursewarePPTRetrieveEvent retrieve;
    retrieve.data = R"({"docid":"doc-1"})";
    send(retrieve);
    DynamicCoursewarePPTBroadcastEventEvent broadcast;
    broadcast.data = R"([{"e":1}])";
    send(broadcast);
    ASSERT_TRUE(waitUntil([&] { return top.calls(view).size() == 6; }));
    // Index 4 is the fifth call, the first one after the open command and the three statuses.
    EXPECT_EQ(top.calls(view)[4], call({ "retrieveStatus", R"({"docid":"doc-1"})" }));
    EXPECT_EQ(top.calls(view)[5], call({ "broadcastEvent", R"([{"e":1}])" }));

    // The container address: the "dcwHost" origin, room and user percent-encoded.
    bool requested = false;
    // The server also sees other requests, so the list is searched for the one with the right path
    // and query.
    for (const LocalServer::Request& r : server.requests())
        requested = requested || (r.path == "/dcw/app/container" && r.query == "roomId=room%201%262&uid=u-1");
    EXPECT_TRUE(requested);
}

TEST_F(ClassRoomCourseware, AClosedProjectPictureGivesTheCoursewareBackOrTheNoSlidePageWhenItWent)
{
    QDir().mkpath(cachePath);
    // The status reply carries only a number, so the picture itself is laid into the cache
    // beforehand.
    ASSERT_TRUE(QImage(8, 8, QImage::Format_RGB32).save(cachePath + "/projectDemo.jpg"));
    CefView* view = quietVendorView();
    ASSERT_TRUE(view);
    QStackedWidget* area = form()->stackedPPTWidget;
    // Status 1 brings the picture page to the front and 2 takes it away again.
    projectPicture(1);
    ASSERT_EQ(area->currentWidget(), form()->PPTProjectDemo);
    projectPicture(2);
    EXPECT_EQ(area->currentWidget(), view);

    // The next view closes by itself under the picture: the no-slide page comes back.
    projectPicture(1);
    ASSERT_EQ(area->currentWidget(), form()->PPTProjectDemo);
    showVendorCourseware("https://cw.test/next", "doc-2"); // the old view goes, a new one comes under the picture
    QPointer<CefView> next = nextView(view);
    ASSERT_TRUE(next);
    // A new courseware must not push the picture aside; the view waits underneath until the
    // picture is closed.
    EXPECT_EQ(area->currentWidget(), form()->PPTProjectDemo);
    closeByItself(next);
    EXPECT_FALSE(room->coursewareView());
    // There is no view left to return to, so the screen must fall back to the no-slide page and
    // not to the page that was current before the picture.
    projectPicture(2);
    EXPECT_EQ(area->currentWidget(), form()->noPPTWidget);
}

TEST_F(ClassRoomCourseware, AReadySignalOfAStaleViewOnlyLogsBothAddresses)
{
    CefView* stale = quietVendorView();
    ASSERT_TRUE(stale);
    // Without a browser the old view would be deleted as soon as it is given up, and the signal
    // below would be emitted on a dead object.
    ASSERT_TRUE(browserCreated(stale));
    showVendorCourseware("https://cw.test/next", "doc-2");
    CefView* current = nextView(stale);
    ASSERT_TRUE(current);
    // The second "new" stands before "destory": the replacement is reported first and the old view
    // given up afterwards.
    EXPECT_EQ(qosMessages("app_ui_dynamaic"), QStringList({ "new", "new", "destory" }));

    // The signal is emitted by hand, as a late message of the old page would do it.
    emit stale->signal_DCWContainerReady(stale);
    deliverPosted();
    // Upper-case hexadecimal without a prefix, to match the form in the report; the current view's
    // address comes first, the sender's second.
    const auto hex = [](const void* p) { return QString::number(reinterpret_cast<quintptr>(p), 16).toUpper(); };
    EXPECT_EQ(qosMessages("app_ui_slot").filter("signal_DCWContaineerReady"),
        QStringList {
            QStringLiteral("signal_DCWContaineerReady ignore : 0x%1 != 0x%2").arg(hex(current), hex(stale)) });
    // Accepting the old view's signal would mark the new page ready before its container exists,
    // and held events would be sent into nothing.
    EXPECT_FALSE(room->coursewareReady());
    EXPECT_TRUE(qosMessages("app_ui_log").filter("v8execute").isEmpty()) << "no command sent";
}

TEST_F(ClassRoomCourseware, APicturePageWhileEventsAreHeldDestroysTheViewAndDropsThem)
{
    QPointer<CefView> view = quietVendorView();
    ASSERT_TRUE(view);
    status(R"({"page":1})");
    status(R"({"page":2})");
    // Two events must really be waiting here, otherwise the zero further down would prove nothing.
    ASSERT_EQ(room->heldCoursewareEvents(), 2);

    showCachedSlide("doc", 1, 3);
    deliverPosted();
    EXPECT_FALSE(room->coursewareView());
    EXPECT_EQ(room->heldCoursewareEvents(), 0);
    EXPECT_EQ(form()->stackedPPTWidget->currentWidget(), form()->PPTWidget);
    // Out of the screen and left to the browser host, which deletes it at once when it had no browser yet.
    EXPECT_TRUE(!view || (form()->stackedPPTWidget->indexOf(view) == -1 && !view->parent()));
    // The view is no longer the room's, so it is the window that has to let it go once its browser
    // has closed.
    EXPECT_TRUE(waitUntil([&] { return !view || top.delCefView(view); }, 10000)) << "its browser closes";
    // An entry here would mean that held events were sent to the view on its way out instead of
    // being dropped.
    EXPECT_TRUE(qosMessages("app_ui_ppt_cache_out").isEmpty());

    // Without a view, commands are only logged.
    status(R"({"page":3})");
    DynamicCoursewarePPTRetrieveEvent retrieve;
    send(retrieve);
    DynamicCoursewarePPTBroadcastEventEvent broadcast;
    send(broadcast);
    const QStringList log = qosMessages("app_ui_log");
    EXPECT_TRUE(log.contains("PPTStatus ignore, dynamicCourseware is nullptr!"));
    EXPECT_TRUE(log.contains("Retrieve ignore, dynamicCourseware is nullptr!"));
    EXPECT_TRUE(log.contains("BroadcastEvent ignore, dynamicCourseware is nullptr!"));
    // On the vendor's line a status without a view is dropped at once. The own line holds it
    // instead, as HeldEventsAreBoundedAndGoWithTheView shows.
    EXPECT_EQ(room->heldCoursewareEvents(), 0);
}

TEST_F(ClassRoomCourseware, ADisplayEventOfTheOtherLineOnlySetsTheShowType)
{
    room->setLineType(NA_CLASS_TYPE_OWN);
    // Each kind of event is sent while the other line is in use: the vendor's on the own line,
    // then the own one on the vendor's.
    showVendorCourseware();
    room->setLineType(NA_CLASS_TYPE_DBY);
    showOwnCourseware("doc-1");
    deliverPosted();
    EXPECT_EQ(room->pptShowType(), 3);
    EXPECT_FALSE(room->coursewareView());
    // Checked after posted events have run, since a view would be created only on the next pass.
    EXPECT_TRUE(top.cefViews().isEmpty());
    EXPECT_TRUE(qosMessages("app_ui_dynamaic").isEmpty());
}

TEST_F(ClassRoomCourseware, OwnLineRetriesTheNextDomainsAndStartsAgainFromTheFirstAfterTheLast)
{
    room->setLineType(NA_CLASS_TYPE_OWN);
    showOwnCourseware("doc-7");
    CefView* view = nextView();
    ASSERT_TRUE(view);
    // Each ".fail" domain answers the open command with a load error, which makes the room try the
    // next one. With a, b and c that is three errors and two retries before the final log line.
    ASSERT_TRUE(waitUntil(
        [&] { return qosMessages("app_ui_log").contains("dynamicCourseware bz all backup domain failed!"); }, 10000));
    // Lets anything posted after the last error run, so that an unwanted fourth command would show
    // up.
    deliverPosted();
    EXPECT_EQ(top.calls(view),
        QJsonArray({ call({ "openBZDynamicSlide", ownAddress("https://a.fail", "doc-7") }),
            call({ "openBZDynamicSlide", ownAddress("https://b.fail", "doc-7") }),
            call({ "openBZDynamicSlide", ownAddress("https://c.fail", "doc-7") }) }))
        << "the page is not touched after the last domain";
    const QStringList log = qosMessages("app_ui_log").filter("dynamicCourseware bz");
    EXPECT_EQ(log,
        QStringList({ "dynamicCourseware bz loading error", "dynamicCourseware bz use backup domain (b.fail) retry!",
            "dynamicCourseware bz loading error", "dynamicCourseware bz use backup domain (c.fail) retry!",
            "dynamicCourseware bz loading error", "dynamicCourseware bz all backup domain failed!" }));

    showOwnCourseware("doc-8");
    CefView* next = nextView(view);
    ASSERT_TRUE(next);
    ASSERT_TRUE(waitUntil([&] { return !top.calls(next).isEmpty(); }, 10000));
    // The index went back to 0 after the last domain, so doc-8 starts with a.fail. Had it stayed
    // at the end, no domain would be left to try.
    EXPECT_EQ(top.calls(next)[0], call({ "openBZDynamicSlide", ownAddress("https://a.fail", "doc-8") }));
}

TEST_F(ClassRoomCourseware, OwnLineSignalsOfAViewBeingClosedChangeNothing)
{
    // The quiet page sets its title to an empty list and reports nothing, so the signals emitted
    // below are the only container messages in this test.
    ClassRoom::setOwnContainerPageForTests(QString::fromStdString(server.baseUrl()) + "/quiet");
    room->setLineType(NA_CLASS_TYPE_OWN);
    showOwnCourseware("doc-1");
    CefView* stale = nextView();
    ASSERT_TRUE(stale);
    ASSERT_TRUE(browserCreated(stale));
    showOwnCourseware("doc-2");
    CefView* current = nextView(stale);
    ASSERT_TRUE(current);

    // All three signals of the old view are tried: ready would open a document, load ready would
    // mark the courseware ready, and load error would move on to the next domain.
    emit stale->signal_BZDCWContainerReady();
    emit stale->signal_BZDCWLoadReady();
    emit stale->signal_BZDCWLoadError();
    deliverPosted();
    EXPECT_FALSE(room->coursewareReady());
    EXPECT_TRUE(qosMessages("app_ui_log").filter("dynamicCourseware bz").isEmpty());
    EXPECT_TRUE(qosMessages("app_ui_log").filter("v8execute").isEmpty()) << "no document of the old view opened";

    // cmd() must exist in the page before a command is sent, and a title for this view shows that
    // its script has run.
    ASSERT_TRUE(waitUntil([&] { return top.titles.contains(current); }, 10000)) << "its page loaded";
    emit current->signal_BZDCWContainerReady();
    ASSERT_TRUE(waitUntil([&] { return !top.calls(current).isEmpty(); }, 10000));
    EXPECT_EQ(top.calls(current), QJsonArray({ call({ "openBZDynamicSlide", ownAddress("https://a.fail", "doc-2") }) }))
        << "still the first domain";
}

TEST_F(ClassRoomCourseware, OwnLineEventsHeldBeforeTheLoadAreReplayedInOrderThenCommandsGoStraightInUtf8)
{
    // Replaces the three failing domains of SetUp(). kOwnContainer reports a successful load for
    // any domain without ".fail/", so the first try succeeds.
    configure(QString(), R"(["ok.test"])");
    room->setLineType(NA_CLASS_TYPE_OWN);
    showOwnCourseware("doc-7");
    CefView* view = nextView();
    ASSERT_TRUE(view);
    DynamicCoursewarePPTStatusEvent_bz early;
    early.status = R"({"early":true})";
    // Sent before the page has loaded. On the own line the courseware is ready only after the load
    // itself, not when the container announces itself.
    send(early);
    DynamicCoursewareHistoryEvent_bz earlyHistory;
    earlyHistory.history = R"([{"page":0}])";
    // The timestamp differs from that of the later history, so the two calls cannot be taken for
    // each other.
    earlyHistory.timestamp = 1700000000001;
    send(earlyHistory);
    EXPECT_EQ(qosMessages("app_ui_ppt_cache_in"), QStringList({ "Status_bz", "History_bz" }));
    ASSERT_TRUE(waitUntil([&] { return room->coursewareReady(); }, 10000));
    EXPECT_TRUE(qosMessages("app_ui_log").contains("dynamicCourseware bz loading success"));
    EXPECT_EQ(room->heldCoursewareEvents(), 0);
    EXPECT_EQ(qosMessages("app_ui_ppt_cache_out"), QStringList({ "", "" }));

    DynamicCoursewarePPTStatusEvent_bz statusEvent;
    statusEvent.status = QStringLiteral(R"({"text":"第一页"})");
    send(statusEvent);
    DynamicCoursewareHistoryEvent_bz history;
    history.history = R"([{"page":1}])";
    history.timestamp = 1700000000123;
    send(history);
    // Five calls: one open command, two held events and two sent directly.
    ASSERT_TRUE(waitUntil([&] { return top.calls(view).size() == 5; }));
    // A status is stamped with the current class clock, a history with the timestamp of its own
    // event; both arrive as texts.
    EXPECT_EQ(top.calls(view),
        QJsonArray({ call({ "openBZDynamicSlide", ownAddress("https://ok.test", "doc-7") }),
            call({ "bzdcStatus", R"({"early":true})", QString::number(now) }),
            call({ "bzdcCallback", R"([{"page":0}])", "1700000000001" }),
            call({ "bzdcStatus", QStringLiteral(R"({"text":"第一页"})"), QString::number(now) }),
            call({ "bzdcCallback", R"([{"page":1}])", "1700000000123" }) }));
}

TEST_F(ClassRoomCourseware, HeldEventsAreBoundedAndGoWithTheView)
{
    // Without any view: the own line holds them, at most the bound, the oldest dropped with one log line.
    room->setLineType(NA_CLASS_TYPE_OWN);
    // There is no view yet, so nothing can take these events and they pile up until the bound is
    // reached.
    DynamicCoursewarePPTStatusEvent_bz event;
    for (int i = 0; i < 1000; ++i) {
        event.status = QString::number(i);
        send(event);
    }
    EXPECT_EQ(room->heldCoursewareEvents(), ClassRoom::MaxHeldCoursewareEvents);
    // Many of the 1000 events push an older one out, yet the log line comes once and not for each
    // dropped event.
    EXPECT_EQ(qosMessages("app_ui_log").filter("courseware events held").size(), 1);

    // A new view starts with none; a vendor view that closes by itself takes its held events along.
    QPointer<CefView> view = quietVendorView();
    ASSERT_TRUE(view);
    status(R"({"page":1})");
    // Exactly one: had the new view inherited the events held above, the count would be far
    // higher.
    ASSERT_EQ(room->heldCoursewareEvents(), 1);
    closeByItself(view);
    EXPECT_FALSE(room->coursewareView());
    EXPECT_EQ(room->heldCoursewareEvents(), 0);
}

TEST_F(ClassRoomCourseware, AddressesPercentEncodeTheirValuesAndKeepPlainIds)
{
    room->classInfo().classroom = "R";
    // Plain letters and digits pass unchanged, and so do the slashes and the "#" that belong to
    // the address itself.
    EXPECT_EQ(
        room->_buildBZCoursewareUrl("D", "S"), "D/#/courseware/interactive?role=2&sn=S&classid=7&userid=9&roomid=R");
    // These values contain characters that end or split a query. They must come out encoded: "&"
    // as %26, "=" as %3D, "#" as %23, "?" as %3F, "/" as %2F and a space as %20.
    room->setClassIdsForTests("7&x=1", "9#");
    room->classInfo().classroom = "R/1 2";
    EXPECT_EQ(room->_buildBZCoursewareUrl("https://d.test", "a?b=c"),
        "https://d.test/#/courseware/interactive?role=2&sn=a%3Fb%3Dc&classid=7%26x%3D1&userid=9%23&roomid=R%2F1%202");

    // The vendor's container: "dcwHost" with its scheme or https; plain http only for loopback hosts.
    room->classInfo().classroom = "room-1";
    // A host without a scheme gets https, and http is raised to https unless the host is a
    // loopback one, where scheme and port are kept. An empty host gives an empty address and not a
    // path without a host.
    const struct
    {
        const char* host;
        const char* address;
    } hosts[] = {
        { "dcw.test", "https://dcw.test/dcw/app/container?roomId=room-1&uid=u-1" },
        { "http://dcw.test", "https://dcw.test/dcw/app/container?roomId=room-1&uid=u-1" },
        { "http://127.0.0.1:9", "http://127.0.0.1:9/dcw/app/container?roomId=room-1&uid=u-1" },
        { "", "" },
    };
    for (const auto& c : hosts) {
        // Each row rewrites the whole configuration; the own line's domains play no part here, so
        // their list is empty.
        configure(c.host, "[]");
        EXPECT_EQ(room->vendorContainerUrl(), c.address) << c.host;
    }
}

// The own line's page messages reach the demo school's signalling endpoint as courseware status.
class ClassRoomCoursewareRelay : public ClassRoomCourseware
{
protected:
    void SetUp() override
    {
        ::setenv("LUMO_PARLIX_RECONNECT_ATTEMPTS", "1", 1);
        // The base SetUp() comes first, because the page server, the views and the room are needed
        // before the signalling side is connected.
        ClassRoomCourseware::SetUp();
        ASSERT_TRUE(endpoint.start());
        // Both wrappers report to receiver, a plain QObject, and not to the room, so their
        // notifications do not disturb the screen under test.
        OrvaleWrapper::InitCore(NA_CLASS_TYPE_OWN, 1, 0, &receiver);
        ParlixSDkWrapper::Init(&receiver);
        ASSERT_TRUE(ParlixSDkWrapper::EnterRoom(&receiver, endpoint.roomAddress("room-1", "u-1", "Leo")));
        // EnterRoom() returning true is not enough: the endpoint must have seen the entry before
        // the page starts to send.
        ASSERT_TRUE(endpoint.waitForEnters(1, 3000));
    }
    void TearDown() override
    {
        // The room and its views go first, while the signalling they may still use is up; the
        // wrappers and the endpoint are shut down after them.
        ClassRoomCourseware::TearDown();
        ParlixSDkWrapper::Uninit(&receiver);
        endpoint.stop();
        OrvaleWrapper::DestroyCore();
        deliverPosted();
        ::unsetenv("LUMO_PARLIX_RECONNECT_ATTEMPTS");
    }

    SignallingEndpoint endpoint;
    QObject receiver;
};

TEST_F(ClassRoomCoursewareRelay, DataMessagesBecomeCoursewareStatusWithTheirTextsIntact)
{
    // Set after SetUp(), which chose the "/own" page, and before the courseware is shown, since
    // the view loads the address valid at that moment.
    ClassRoom::setOwnContainerPageForTests(QString::fromStdString(server.baseUrl()) + "/relay");
    room->setLineType(NA_CLASS_TYPE_OWN);
    showOwnCourseware("doc-7");
    ASSERT_TRUE(nextView());
    // kRelayContainer reports seven texts: four with unusable shapes and then three statuses. The
    // good ones come last, so once three messages are in, the others have already been passed
    // over; a fourth message would fail the exact count below.
    ASSERT_TRUE(waitUntil([&] { return endpoint.receivedMessages().size() >= 3; }, 10000));
    deliverPosted();
    const std::vector<std::string> sent = endpoint.receivedMessages();
    ASSERT_EQ(sent.size(), 3u) << "the other shapes are dropped";
    QStringList statuses;
    for (const std::string& text : sent) {
        const QJsonObject message = QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
        EXPECT_EQ(message.value("msgid").toString(), "208");
        EXPECT_EQ(message.value("roomid").toString(), "room-1");
        const QJsonObject body = message.value("msg").toObject();
        // M2 was sent with an object as its data, not a text, and reads back here as an empty
        // text, which gives "M2|". M3 shows that characters outside ASCII survive the whole way.
        statuses << body.value("msgtype").toString() + "|" + body.value("data").toString();
    }
    EXPECT_EQ(statuses, QStringList({ "M|D", "M2|", QStringLiteral("M3|第二页 ✓") }));
}

} // namespace
