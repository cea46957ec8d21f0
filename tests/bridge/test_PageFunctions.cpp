/*
 * Runs page scripts against a started helper and checks the messages, return values and logged
 * events that come out of them. A test loads a page, runs a script in it with js() or ask(), reads
 * the page's own answers with report() and picks other messages with take(). Messages are taken by
 * name, so several takes of one name follow the order of the script's calls. Events are read from
 * a collector and can come in later than the messages, so they are polled with waitFor().
 * Containers extends the first fixture with two iframes whose functions report back over the same
 * openUrl route.
 */
#include "BridgeFixture.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegExp>
#include <QTemporaryDir>
#include <QTemporaryFile>

namespace {

// Sent while the page loads, as bare text and not as JSON, which is why open() compares the report
// with ready and not with a quoted "ready".
const char kReady[] = "<script>NaBridge.LumoVx.CallLumoNative('openUrl', 'ready');</script>";

// Every page function reports through openUrl; r(x) sends JSON.stringify(x).
const char kReport[] = "function r(x) { NaBridge.LumoVx.CallLumoNative('openUrl', JSON.stringify(x)); }";

// The brackets make a bare value parseable, because a JSON document has to be an array or object
// here: 7 becomes [7] and at(0) gives 7. Text that does not parse gives an empty array, and so an
// undefined value.
QJsonValue json(const QString& text)
{
    return QJsonDocument::fromJson(("[" + text + "]").toUtf8()).array().at(0);
}

// An argument that is not a string reads as empty text, so where the difference matters a test
// looks at GetType() or GetSize() instead.
std::string argText(CefRefPtr<CefProcessMessage> m, size_t i)
{
    return m->GetArgumentList()->GetString(i).ToString();
}

} // namespace

// Keeps the main page's address beside the channel, since a script is sent to browser 1 together
// with the page it is meant for. page_ has to be set before js() or ask() is used.
class PageFunctions : public BridgeFixture
{
protected:
    // The html has to report ready itself, and before anything else reports; Containers appends
    // kReady to its own html for this reason. Waiting for the report means that later scripts find
    // a loaded page. The helper starts here, so environment variables meant for it must be set
    // before the call.
    void open(const std::string& html = kReady)
    {
        ASSERT_TRUE(startHelper());
        page_ = trustedPage("/p", html);
        channel_->createBrowser(1, page_);
        ASSERT_EQ(report(), "ready");
    }
    // Runs a script in the main page.
    void js(const std::string& code)
    {
        // kReport goes in front of the script each time, so r() exists whatever the page itself
        // defines.
        ASSERT_TRUE(channel_->executeJavaScript(1, QString::fromStdString(std::string(kReport) + code), page_));
    }
    // The value the script reports through r(...).
    QJsonValue ask(const std::string& code)
    {
        // The script has to call r() once: a second call would leave a report behind that the next
        // report() would take for its own.
        js(code);
        return json(report());
    }

    // Address of the main page, also compared with the frame address in the cookie messages.
    QString page_;
};

// Request ids come from one counter shared by the functions: getCookie gets 0, the three setCookie
// calls 1 to 3, the three update checks 4 to 6, and the clearing done by logout 7. An answer finds
// its page function by that id, not by its order of arrival.
TEST_F(PageFunctions, CookieRequestsTakeRendererIdsAndAnswersReachTheirOwnFunctions)
{
    open();
    js("NaBridge.getCookie(function (c) { r({ got: c }); });"
       "NaBridge.setCookie('uid', '42', 7, function () { r('set'); });"
       "NaBridge.setCookie('uid', '42');"
       "NaBridge.setCookie('uid', '42', '7', 'not a function');");
    CefRefPtr<CefProcessMessage> get = take("msg_get_cookie");
    ASSERT_TRUE(get);
    EXPECT_EQ(get->GetArgumentList()->GetInt(0), 0);
    CefRefPtr<CefProcessMessage> set[3];
    // The assignment inside the assertion stores the message and checks it for null in one step.
    // Taken in call order, set[i] carries id i + 1.
    for (auto& m : set)
        ASSERT_TRUE(m = take("msg_set_cookie"));
    EXPECT_EQ(set[0]->GetArgumentList()->GetInt(0), 1);
    EXPECT_EQ(argText(set[0], 1), "uid");
    EXPECT_EQ(argText(set[0], 2), "42");
    EXPECT_EQ(set[0]->GetArgumentList()->GetInt(3), 7);
    // The type is checked because GetInt() would give 0 for a null too, and so could not tell this
    // call from the one below that passed the text '7'.
    EXPECT_EQ(set[1]->GetArgumentList()->GetType(3), VTYPE_NULL) << "no time without a third argument";
    // Each names the asking frame, whose cookies they are.
    for (auto& m : set)
        EXPECT_EQ(QString::fromStdString(argText(m, 4)), page_);
    EXPECT_EQ(QString::fromStdString(argText(get, 1)), page_);
    EXPECT_EQ(set[2]->GetArgumentList()->GetInt(3), 0) << "the text 7 is no integer";
    // One record for each of the three setCookie calls. Waiting for them first gives the next
    // check, that no record holds the value, something to look at.
    EXPECT_TRUE(waitFor([&] { return events("render_onCallSetCookie", "uid") == 3; }));
    EXPECT_EQ(events("render_onCallSetCookie", "42"), 0) << "never the value";

    // Answers in the opposite order: the set answer (id 1) first, then the cookies (id 0).
    CefRefPtr<CefProcessMessage> setAnswer = CefProcessMessage::Create("msg_set_cookie");
    // Argument 0 of an answer repeats the id of the request, here 1 for the setCookie call that
    // passed a function.
    setAnswer->GetArgumentList()->SetInt(0, 1);
    sendToRenderer(setAnswer);
    EXPECT_EQ(report(), "\"set\"");
    CefRefPtr<CefProcessMessage> getAnswer = CefProcessMessage::Create("msg_get_cookie");
    getAnswer->GetArgumentList()->SetInt(0, 0);
    CefRefPtr<CefDictionaryValue> cookies = CefDictionaryValue::Create();
    cookies->SetString("uid", "42");
    getAnswer->GetArgumentList()->SetDictionary(1, cookies);
    sendToRenderer(getAnswer);
    EXPECT_EQ(json(report()).toObject()["got"].toObject(), QJsonObject({ { "uid", "42" } }));
    // A second answer finds no entry; neither does the entry of the call without a function (id 3).
    sendToRenderer(setAnswer);
    CefRefPtr<CefProcessMessage> third = CefProcessMessage::Create("msg_set_cookie");
    third->GetArgumentList()->SetInt(0, 3);
    sendToRenderer(third);
    // That nothing comes can be shown only by letting some time pass, hence the short limit of 300
    // ms.
    EXPECT_FALSE(take("openUrl", 300));

    js("NaBridge.checkUpdate('yes'); NaBridge.checkUpdate(true); NaBridge.checkUpdateManual();"
       "NaBridge.logout(); NaBridge.clearCookie();");
    // In call order: the text 'yes' is not a boolean and counts as false, true stays true, and
    // checkUpdateManual() sends true by itself.
    const bool manual[] = { false, true, true };
    for (bool expected : manual) {
        CefRefPtr<CefProcessMessage> check = take("msg_update_check");
        ASSERT_TRUE(check);
        EXPECT_EQ(check->GetArgumentList()->GetBool(1), expected);
    }
    ASSERT_TRUE(take("msg_logout"));
    // logout() sends a clear-cookie message of its own after msg_logout; the second one, taken
    // last, belongs to the explicit clearCookie() call.
    CefRefPtr<CefProcessMessage> clearedByLogout = take("msg_clear_cookie");
    ASSERT_TRUE(clearedByLogout);
    EXPECT_EQ(clearedByLogout->GetArgumentList()->GetInt(0), 7) << "ids 4-6 went to the update checks";
    ASSERT_TRUE(take("msg_clear_cookie"));
}

// First the functions that return a value straight to the page, then calls with too few arguments,
// which must still produce harmless defaults and leave the helper running.
TEST_F(PageFunctions, IdentityWindowAndArgumentsThatThePageLeftOut)
{
    open();
    const QJsonObject got = ask("r({ v: NaBridge.getVersion(), m1: NaBridge.getMachineID(), m2: NaBridge.getMachineID(),"
                                "  w: NaBridge.isWindows(), os: NaBridge.getOSVersion(), s: NaBridge.sc('only one'),"
                                "  o: NaBridge.setOpenClassCallback(function () {}) })")
                                .toObject();
    EXPECT_EQ(got["v"].toString(), "3.1.0");
    EXPECT_EQ(got["m1"], got["m2"]);
    EXPECT_FALSE(got["m1"].toString().isEmpty());
    // Compared as a JSON value because toBool() would also turn a missing member into false.
    EXPECT_EQ(got["w"], QJsonValue(false));
    EXPECT_TRUE(QRegExp("\\d+\\.\\d+\\.\\d+").exactMatch(got["os"].toString())) << got["os"].toString().toStdString();
    // JSON.stringify drops members whose value is undefined, so a missing "s" or "o" shows that
    // the function returned undefined.
    EXPECT_FALSE(got.contains("s"));
    EXPECT_FALSE(got.contains("o"));

    // Missing arguments read as undefined.
    js("NaBridge.setWinSize(); NaBridge.getCookie(); NaBridge.openClass(); NaBridge.cmd(); NaBridge.log('line');"
       "ipcRenderer.sendToHost(); bzdcwNativeInterface.bzSendToHost(); NaBridge.setWinSize(640);");
    // The script calls setWinSize twice: the first message, without arguments, carries 0 and 0,
    // and the one taken further down carries 640.
    CefRefPtr<CefProcessMessage> size = take("msg_set_win_size");
    ASSERT_TRUE(size);
    EXPECT_EQ(size->GetArgumentList()->GetInt(0), 0);
    EXPECT_EQ(size->GetArgumentList()->GetInt(1), 0);
    ASSERT_TRUE(take("msg_get_cookie"));
    CefRefPtr<CefProcessMessage> enter = take("msg_on_enter_class");
    ASSERT_TRUE(enter);
    EXPECT_EQ(argText(enter, 0), "");
    CefRefPtr<CefProcessMessage> line = take("msg_log_to_file");
    ASSERT_TRUE(line);
    EXPECT_EQ(argText(line, 0), "line");
    CefRefPtr<CefProcessMessage> bz = take("msg_BZDBContainterToOrvale");
    ASSERT_TRUE(bz);
    EXPECT_EQ(argText(bz, 0), "");
    size = take("msg_set_win_size");
    ASSERT_TRUE(size);
    EXPECT_EQ(size->GetArgumentList()->GetInt(0), 640);
    EXPECT_TRUE(waitFor([&] { return events("render_onCallCmd", "") == 1; }));
    // The channel is still up after these calls, so none of the missing arguments ended the
    // helper.
    EXPECT_TRUE(channel_->isConnected());
}

// The helper reads its time from a file the test rewrites, so seconds pass without waiting. The
// call at 1000002 is still dropped although the last one sent was two seconds earlier; the call at
// 1000004, two seconds after that dropped one, goes through.
TEST_F(PageFunctions, OpenClassLetsACallThroughOnlyAfterTwoQuietSecondsAndKeepsLargeNumbers)
{
    QTemporaryFile clock;
    ASSERT_TRUE(clock.open());
    // Truncating keeps digits of an older, longer number from staying behind, and the file is
    // closed when the lambda returns, so the number is fully written before the next script runs.
    auto setClock = [&](long long seconds) {
        QFile f(clock.fileName());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray::number(seconds));
    };
    setClock(1000000);
    // Set just around open(), because a process takes over its environment when it starts;
    // removing it afterwards keeps it from helpers started by later tests.
    qputenv("LUMO_BRIDGE_CLOCK_FILE", clock.fileName().toLocal8Bit());
    open();
    qunsetenv("LUMO_BRIDGE_CLOCK_FILE");
    // The argument is pasted into the script without quotes, so true arrives as a boolean and 12.7
    // as a number, cut to 12. An empty "sent" means a message with empty text, unlike null.
    const struct
    {
        long long at;
        const char* argument;
        const char* sent; // null: nothing sent
    } calls[] = {
        { 1000000, "12.7", "12" },
        { 1000001, "1", nullptr },
        { 1000002, "2", nullptr },
        { 1000004, "3000000000", "3000000000" },
        { 1000010, "true", "" },
        { 1000020, "-2147483648", "-2147483648" },
    };
    for (const auto& c : calls) {
        setClock(c.at);
        js(std::string("NaBridge.openClass(") + c.argument + "); r('done');");
        ASSERT_EQ(report(), "\"done\"");
        // The script reports done after openClass() has returned, so 200 ms is enough to see that
        // nothing was sent, while an expected message gets up to ten seconds.
        CefRefPtr<CefProcessMessage> m = take("msg_on_enter_class", c.sent ? 10000 : 200);
        ASSERT_EQ(bool(m), c.sent != nullptr) << c.at;
        if (m) {
            EXPECT_EQ(argText(m, 0), c.sent) << c.at;
        }
    }
    // Of the six calls two were held back and four sent. Reading the argument is logged twice for
    // a sent call, so the single true gives two type failures and the single 3000000000 two
    // integer records.
    EXPECT_TRUE(waitFor([&] {
        return events("bridge_V8Handler_onCallopenClassReturn") == 2 && events("bridge_callOpenClass") == 4
            && events("bridge_getStringFromCefValue_fail", "arg type wrong") == 2
            && events("bridge_getStringFromCefValue_int", "3000000000") == 2;
    }));

    js("NaBridge.openClassV2('1v1', 88); NaBridge.switchToNA(); NaBridge.switchLine(123);"
       "NaBridge.openClassV2(5, 88, '{}'); NaBridge.switchToDb(7); NaBridge.exitClassRoom(1, 2); r('done');");
    ASSERT_EQ(report(), "\"done\"");
    // The first message taken is from the second openClassV2 call, since the one with two
    // arguments sends nothing. Its numeric type 5 turns into empty text, while the numeric 88 is
    // kept as text.
    CefRefPtr<CefProcessMessage> v2 = take("msg_open_class_v2");
    ASSERT_TRUE(v2);
    EXPECT_EQ(argText(v2, 0), "") << "a number is no type text";
    EXPECT_EQ(argText(v2, 1), "88");
    EXPECT_EQ(argText(v2, 2), "{}");
    EXPECT_FALSE(take("msg_open_class_v2", 200)) << "the two-argument call sent nothing";
    // switchToDb and exitClassRoom share one message: argument 0 names the function and argument 1
    // lists its arguments.
    CefRefPtr<CefProcessMessage> db = take("msg_js_call");
    ASSERT_TRUE(db);
    EXPECT_EQ(argText(db, 0), "switchToDb");
    EXPECT_EQ(db->GetArgumentList()->GetList(1)->GetString(0).ToString(), "7");
    CefRefPtr<CefProcessMessage> exit = take("msg_js_call");
    ASSERT_TRUE(exit);
    EXPECT_EQ(argText(exit, 0), "exitClassRoom");
    // The 1 and 2 given to exitClassRoom are not passed on.
    EXPECT_EQ(exit->GetArgumentList()->GetList(1)->GetSize(), 0u);
    EXPECT_FALSE(take("msg_js_call", 200)) << "switchToNA without arguments sends nothing";
    EXPECT_FALSE(take("msg_on_enter_class", 200)) << "switchLine needs two arguments";
    // The "2" is the argument count of the refused call. The accepted call logs its three texts
    // run together, so an empty type, 88 and {} give 88{}.
    EXPECT_TRUE(waitFor([&] {
        return events("bridge_onCallOpenClassV2Return", "2") == 1
            && events("bridge_onCallSwitchToNA_fail_1", "arguments size is 0") == 1
            && events("bridge_onCallOpenClassV2", "88{}") == 1;
    }));
}

namespace {

// The outside vendor's container (at the "dcwHost" container address) and the maker's own: each reports what
// its functions get.
const char kContainer[] = R"(<script>
function r(x) { NaBridge.LumoVx.CallLumoNative('openUrl', JSON.stringify(x)); }
var jsInterface = {
  openDynamicSlide: function () { r({ slide: Array.prototype.slice.call(arguments) }); },
  statusSet: function (s) { r({ statusSet: s }); },
  retrieveStatus: function (s) { r({ retrieveStatus: s }); },
  broadcastEvent: function (e) { r({ broadcastEvent: e }); }
};
function setWebviewReady(kind) { r({ ready: kind }); }
function x() { r('injected'); }
if (location.href.indexOf('ready') >= 0) {
  dcwNativeInterface.setDCWContainerReady();
  r('called');
} else {
  r('container');
}
</script>)";

// Here the functions are globals and not members of jsInterface. In both containers x() exists so
// that a text run as script instead of being passed as data shows up as an 'injected' report.
const char kOwnContainer[] = R"(<script>
function r(x) { NaBridge.LumoVx.CallLumoNative('openUrl', JSON.stringify(x)); }
function retrieveStatus(a, b) { r({ bzStatus: [a, b] }); }
function retrieveCallback(a, b) { r({ bzCallback: [a, b] }); }
function loadDWC(t) { r({ load: t }); }
function x() { r('injected'); }
r('own');
</script>)";

} // namespace

// Loads a main page with both containers as iframes. The container address is put into the
// configuration before open() starts the helper.
class Containers : public PageFunctions
{
protected:
    void SetUp() override
    {
        PageFunctions::SetUp();
        config_["dcwHost"] = QString::fromStdString(pages_.baseUrl());
        writeConfig();
        const QString dcw = trustedPage("/dcw/app/container", kContainer);
        const QString own = trustedPage("/bzcontainer", kOwnContainer);
        open("<iframe src=\"" + dcw.toStdString() + "\"></iframe><iframe src=\"" + own.toStdString() + "\"></iframe>"
            + kReady);
        QStringList seen;
        // The two frames load independently, so their reports can come in either order; sorting
        // makes the comparison independent of it.
        for (int i = 0; i < 2; ++i)
            seen << json(report()).toString();
        seen.sort();
        ASSERT_EQ(seen, QStringList({ "container", "own" }));
    }
    QString containerUrl() const { return QString::fromStdString(pages_.baseUrl() + "/dcw/app/container"); }
    QJsonObject sentCommand()
    {
        // Takes the next engine command and parses its JSON text. With no message the result is an
        // empty object, so a comparison fails instead of reading through a null pointer.
        CefRefPtr<CefProcessMessage> m = take("msg_DBContainterToOrvale");
        return m ? QJsonDocument::fromJson(QByteArray::fromStdString(argText(m, 0))).object() : QJsonObject();
    }
};

// Four of these calls become engine commands, in script order: the first statusSet,
// broadcastEvent, the statusSet with the large number and the retrieveStatus for d1. statusSet
// passes on just the first list element, broadcastEvent the whole list.
TEST_F(Containers, EventsBecomeEngineCommandsWithTheirValuesKept)
{
    js("ipcRenderer.sendToHost('statusSet', [{ page: 3, ok: true }, 'ignored']);"
       "ipcRenderer.sendToHost('statusSet', ['text']);"
       "ipcRenderer.sendToHost('broadcastEvent', ['a', null, 2]);"
       "var cyclic = { n: 1 }; cyclic.self = cyclic;"
       "ipcRenderer.sendToHost('statusSet', [{ big: 3000000000, nested: [1, [2, 'x']], c: cyclic }]);"
       "ipcRenderer.sendToHost('retrieveStatus', []);"
       "ipcRenderer.sendToHost('retrieveStatus', ['d1']);"
       "ipcRenderer.sendToHost('dcwReady');"
       "bzdcwNativeInterface.bzSendToHost(7);"
       "r('sent');");
    ASSERT_EQ(report(), "\"sent\"");
    CefRefPtr<CefProcessMessage> first = take("msg_DBContainterToOrvale");
    ASSERT_TRUE(first);
    // The exact text is compared: msg holds JSON as a string inside JSON, so its quotes are
    // escaped, and the members come out sorted, "ok" before "page".
    EXPECT_EQ(argText(first, 0), "{\"cmd\":\"SEND_STATUS_SET\",\"msg\":\"{\\\"ok\\\":true,\\\"page\\\":3}\"}");
    QJsonObject broadcast = sentCommand();
    EXPECT_EQ(broadcast["cmd"].toString(), "SEND_BROAD_CAST_EVENT");
    EXPECT_EQ(broadcast["msg"].toString(), "[\"a\",null,2]");
    const QJsonObject status
        = QJsonDocument::fromJson(sentCommand()["msg"].toString().toUtf8()).object();
    // 3000000000 is above 2147483647, the largest signed 32-bit integer, and would turn negative
    // if it were squeezed into one.
    EXPECT_EQ(status["big"].toDouble(), 3000000000.0) << "not negative";
    EXPECT_EQ(status["nested"], QJsonArray({ 1, QJsonArray({ 2, "x" }) })) << "a nested array stays an array";
    // The cyclic member is cut at the depth limit.
    int depth = 0;
    // Each round steps one "self" further in. Where the copy was cut, toObject() gives an empty
    // object and the loop ends; a depth of 51 to 63 passes.
    QJsonObject level = status["c"].toObject();
    while (level.contains("self")) {
        level = level["self"].toObject();
        ++depth;
    }
    EXPECT_GT(depth, 50);
    EXPECT_LT(depth, 64);
    const QJsonObject retrieve = sentCommand();
    EXPECT_EQ(retrieve, QJsonObject({ { "cmd", "SEND_RETRIEVE_STATUS" }, { "docid", "d1" } }));
    EXPECT_FALSE(take("msg_DBContainterToOrvale", 200)) << "a string status and an empty request send nothing";
    CefRefPtr<CefProcessMessage> bz = take("msg_BZDBContainterToOrvale");
    ASSERT_TRUE(bz);
    EXPECT_EQ(argText(bz, 0), "7");
    EXPECT_TRUE(waitFor([&] {
        return events("bridge_ppt_onSendToHost", "dcwReady") == 1 && events("bridge_ppt_onSendToHost", "broadcastEvent")
            && events("bridge_ppt_onBZSendToHost", "true") == 1;
    }));
    // Looked at after the wait, when the record of the later dcwReady call is already in.
    EXPECT_EQ(events("bridge_ppt_onSendToHost", "statusSet"), 0);
}

TEST_F(Containers, ReadyInTheContainerRunsItsScriptThereAfterTheCall)
{
    // "?ready" makes the container script take its other branch, in which it calls
    // setDCWContainerReady() while it is still loading.
    channel_->loadUrl(1, trustedPage("/second", "<iframe src=\"" + containerUrl().toStdString() + "?ready\"></iframe>"));
    EXPECT_EQ(report(), "\"called\"");
    // "called" came first, so setWebviewReady() ran after the native call had returned to the page
    // and not inside it.
    EXPECT_EQ(json(report()).toObject()["ready"].toString(), "electron");
    EXPECT_TRUE(take("msg_DCWContainerReady"));
    EXPECT_TRUE(waitFor([&] { return events("bridge_ppt_onSetDCWContainerReady", "true") == 1; }));
}

// cmd() called in the main page ends up as function calls inside the iframes. The texts are chosen
// so that pasting them unescaped into a script would break it or run x().
TEST_F(Containers, CmdDrivesTheContainersWithJsonOnlyAndSlideTextsInTheirLiterals)
{
    // makeCoreId counts up from 0. 'crash' and an unknown command both return undefined, and the
    // script carries on after them.
    const QJsonArray values = ask("r([NaBridge.cmd('makeCoreId'), NaBridge.cmd('makeCoreId'), NaBridge.cmd('makeCoreId'),"
                                  "  NaBridge.cmd('crash') === undefined, NaBridge.cmd('nothing') === undefined])")
                                  .toArray();
    EXPECT_EQ(values, QJsonArray({ 0, 1, 2, true, true }));

    // After C++ and JavaScript unescaping, the text holds a single quote, a backslash, double
    // quotes and a line break, which would all upset a script literal if left unescaped.
    js("NaBridge.cmd('openDynamicSlide', \"it's \\\\ \\\"x\\\"\\n\", 'b', 'c');");
    const QJsonArray slide = json(report()).toObject()["slide"].toArray();
    // The page gave three texts. The third arrives last and wrapped in a list; the 2, true and
    // "1v1" in between are put in by the bridge.
    EXPECT_EQ(slide, QJsonArray({ "it's \\ \"x\"\n", "b", 2, true, "1v1", QJsonArray({ "c" }) }));

    // U+2028 may stand unescaped in JSON, but older JavaScript treats it as a line end inside a
    // string literal, so it has to survive the trip into the container.
    js("NaBridge.cmd('statusSet', '{\"page\":3,\"t\":\"a\\u2028b\"}');");
    EXPECT_EQ(json(report()).toObject()["statusSet"].toObject(), QJsonObject({ { "page", 3 }, { "t", "a\u2028b" } }));
    // Pasted unchecked, '1);x(' would give statusSet(1);x() and run x(). The first three texts are
    // not JSON and are dropped; the fourth is valid and proves that later calls still work, its
    // '1' arriving as the number 1.
    js("NaBridge.cmd('statusSet', '1);x(');"
       "NaBridge.cmd('broadcastEvent', '[1]); x(');"
       "NaBridge.cmd('bzdcCallback', '1', '2);x(');"
       "NaBridge.cmd('bzdcStatus', '1', '{}');");
    EXPECT_EQ(json(report()).toObject()["bzStatus"].toArray(), QJsonArray({ 1, QJsonObject() }));
    EXPECT_FALSE(take("openUrl", 300)) << "texts that are not JSON run nothing";
    EXPECT_TRUE(waitFor([&] { return logCount("argument is not JSON") == 3; })) << processLog().toStdString();

    js("NaBridge.cmd('openBZDynamicSlide', 'q\"); x(\"');");
    EXPECT_EQ(json(report()).toObject()["load"].toString(), "q\"); x(\"");

    // The command name counts as a text: the first enterWebClass call has five and is refused, the
    // second has six and is sent.
    js("NaBridge.cmd('enterWebClass', 'http://u', 'type', '77', 's');"
       "NaBridge.cmd('enterWebClass', 'http://u', 'type', '77', 's', 'a');"
       "NaBridge.cmd('newTab');"
       "NaBridge.cmd('newTab', 'http://t');"
       "NaBridge.cmd('scEvent', 'ev', { a: 'x', b: 2 });"
       "r('done');");
    ASSERT_EQ(report(), "\"done\"");
    CefRefPtr<CefProcessMessage> web = take("msg_enter_web_class");
    ASSERT_TRUE(web);
    // Seven entries: the five texts after the command name, then two empty ones for those the page
    // did not give.
    ASSERT_EQ(web->GetArgumentList()->GetSize(), 7u);
    EXPECT_EQ(argText(web, 0), "http://u");
    EXPECT_EQ(argText(web, 2), "77");
    EXPECT_EQ(argText(web, 4), "a");
    EXPECT_EQ(argText(web, 5), "");
    EXPECT_EQ(argText(web, 6), "");
    EXPECT_FALSE(take("msg_enter_web_class", 200)) << "five texts are too few";
    CefRefPtr<CefProcessMessage> tab = take("msg_new_tab");
    ASSERT_TRUE(tab);
    EXPECT_EQ(argText(tab, 0), "http://t");
    EXPECT_TRUE(waitFor([&] {
        return events("enterWebClass_fail", "param loss") == 1 && events("newTab_fail", "no url") == 1
            && events("render_onCallCmd", "crash") == 1 && events("bridge_enter_web_class:", "http://u") == 1;
    }));
    EXPECT_TRUE(waitFor([&] {
        // Built anew in each round, since the collector may have received more requests meanwhile.
        // The text member "a" is found in the record, while the number in "b" reads as empty.
        ReceivedRecords records(collector_.requests());
        for (cJSON* r : records.all()) {
            if (ReceivedRecords::text(r, "event") == "ev_onlineclassroom")
                return ReceivedRecords::property(r, "a") == "x" && ReceivedRecords::property(r, "b").empty();
        }
        return false;
    }));
}

// Starts the helper itself instead of through open(), because it passes extra start arguments and
// a stand-alone opener script that records what it is asked to open.
TEST_F(PageFunctions, FeatureQueryClassApiAndOpenExternal)
{
    QTemporaryDir tmp;
    const QString opened = tmp.filePath("opened");
    const QString opener = tmp.filePath("opener.sh");
    {
        // The inner block closes the script file before the helper can run it; a file still open
        // for writing cannot be executed.
        QFile f(opener);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Writes the argument count and the first argument, so an address split by a shell, or an
        // added argument, would show in the recorded line.
        f.write(("#!/bin/sh\necho \"$#:$1\" >> '" + opened + "'\n").toUtf8());
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    qputenv("LUMO_URL_OPENER", opener.toLocal8Bit());
    CefRefPtr<CefListValue> extra = CefListValue::Create();
    // Positions 0 to 3 are filled with empty texts so that the boolean lands at index 4.
    for (size_t i = 0; i < 4; ++i)
        extra->SetString(i, "");
    extra->SetBool(4, true);
    ASSERT_TRUE(startHelper(extra));
    qunsetenv("LUMO_URL_OPENER");
    page_ = trustedPage("/p", kReady);
    channel_->createBrowser(1, page_);
    ASSERT_EQ(report(), "ready");

    // Feature names are matched by case, so the lower-case spelling is false. A number also gives
    // false, and a call without an argument gives undefined.
    const QJsonArray answers = ask("r([NaBridge.isSupportFeature('openClassV2_1V1'), NaBridge.isSupportFeature('openclassv2_1v1'),"
                                   "  NaBridge.isSupportFeature(1), NaBridge.isSupportFeature('AR'),"
                                   "  NaBridge.isSupportFeature() === undefined])")
                                   .toArray();
    EXPECT_EQ(answers, QJsonArray({ true, false, false, true, true }));

    js("NaBridge.classApi.call(JSON.stringify({ action: 'enterClass', data: { classId: '77', token: 'SECRET-TOKEN' } }));"
       "NaBridge.classApi.call('{\"action\":\"enterClass\",}');"
       "NaBridge.classApi.call('[1]'); NaBridge.classApi.call('nope');"
       "NaBridge.classApi.setCallback('text'); NaBridge.classApi.setCallback(function () {});"
       "NaBridge.openExternal('file:///etc/passwd'); NaBridge.openExternal('/bin/sh');"
       "NaBridge.openExternal('https://a.example/x; touch /tmp/p');"
       "NaBridge.openExternal('HTTPS://school.example/a?b=1&c=2'); r('done');");
    ASSERT_EQ(report(), "\"done\"");
    EXPECT_TRUE(waitFor([&] {
        // The four classApi calls leave two records, one with class id 77 and one with empty text.
        // openExternal is logged for all four addresses, although just the last one reaches the
        // opener.
        return events("render_classApi_call", "77") == 1 && events("render_classApi_call", "") == 1
            && events("onClassApiSetCallback_fail") == 1 && events("render_onCallOpenExternal") == 4;
    }));
    EXPECT_EQ(events("render_classApi_call"), 2);
    EXPECT_TRUE(waitFor([&] {
        QFile f(opened);
        // Comparing the whole file shows that the opener ran once, with one argument, and that the
        // ? and & in the address stayed intact.
        return f.open(QIODevice::ReadOnly) && f.readAll() == "1:HTTPS://school.example/a?b=1&c=2\n";
    }));
    EXPECT_FALSE(take("msg_open_class_v2", 100));
    EXPECT_FALSE(processLog().contains("SECRET-TOKEN"));
    ReceivedRecords records(collector_.requests());
    for (cJSON* r : records.all()) {
        // The whole record is printed to text so that the token is found in whatever field it
        // might sit. The printed text is allocated by cJSON and has to be freed here.
        char* text = cJSON_PrintUnformatted(r);
        EXPECT_EQ(std::string(text).find("SECRET-TOKEN"), std::string::npos);
        cJSON_free(text);
    }
}
