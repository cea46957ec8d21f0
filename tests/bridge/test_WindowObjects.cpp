/*
 * Checks which objects the bridge puts on a page's window and how calls through them are
 * dispatched. The survey script lists the window's names and the members of the bridge objects,
 * and sends the result through openUrl where there is a bridge or through the document title where
 * there is none. Loading the same script from a trusted and from another origin lets the test
 * subtract one list of names from the other. The second test calls bridge functions from one page
 * and then checks the values they gave, the process log and the analytics.
 */
#include "BridgeFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>

namespace {

// The page's first script: what the window holds, and each bridge object's members in order.
const char kSurvey[] = R"(<script>
(function () {
  var out = { names: Object.getOwnPropertyNames(window) };
  if (typeof NaBridge !== 'undefined') {
    out.na = Object.keys(NaBridge);
    out.quenta = Object.keys(NaBridge.Quenta);
    out.classApi = Object.keys(NaBridge.classApi);
    out.marnix = Object.keys(NaBridge.Marnix);
    out.lumovx = Object.keys(NaBridge.LumoVx);
    out.corvel = Object.keys(NaBridge.Corvel);
    out.orvale = Object.keys(Orvale);
    out.containers = [Object.keys(dcwNativeInterface), Object.keys(ipcRenderer), Object.keys(bzdcwNativeInterface)];
    out.version = __bridge.version;
    out.same = __bridge === bridgeAPI;
    out.kinds = [typeof HomeWorkManager, typeof homework_listeners];
    NaBridge.LumoVx.CallLumoNative('openUrl', JSON.stringify(out));
  } else {
    document.title = JSON.stringify(out);
  }
})();
</script>)";

// A missing key or a value that is no array gives an empty list, and an entry that is no string
// gives an empty text. A survey lacking a member thus fails its comparison instead of stopping the
// test.
QStringList texts(const QJsonValue& value)
{
    QStringList out;
    for (const QJsonValue& v : value.toArray())
        out << v.toString();
    return out;
}

// The order counts: Object.keys returns these names in the order they were added, and the test
// compares lists, not sets. A new bridge function has to be entered here at the place where it is
// installed.
const QStringList kNaBridge = { "setCookie", "getCookie", "clearCookie", "getVersion", "getMachineID", "getChannelID",
    "getOSVersion", "checkUpdate", "checkUpdateManual", "reload", "setOpenClassCallback", "setLogoutCallback",
    "getConfig", "openClass", "openClassV2", "logout", "downloadHomework", "getHomeworkState", "setNetErrorCallback",
    "setWinSize", "isWindows", "exitClassRoom", "switchToDb", "switchToNA", "setJsCallback", "log", "openExternal",
    "getScreenWidth", "getScreenHeight", "onPageChange", "cmd", "switchLine", "switchToH5Class", "sc", "onLoginSuccess",
    "isSupportFeature", "downloadFile", "checkFileStatus", "downloadStop" };

} // namespace

class WindowObjects : public BridgeBackendFixture
{
};
LUMO_BOTH_BACKENDS(WindowObjects);

TEST_P(WindowObjects, TrustedPagesAndTheirSameOriginFramesGetTheBridgeOthersNothing)
{
    // Any one of the three names is enough to enter the branch; the 'LEAK' it sends would be
    // caught by the take() near the end of the test.
    const QString foreignFrame = otherPage("/leak", R"(<script>
if (typeof NaBridge !== 'undefined' || typeof Orvale !== 'undefined' || typeof __bridge !== 'undefined')
  NaBridge.LumoVx.CallLumoNative('openUrl', 'LEAK');
</script>)");
    // The survey stands ahead of the iframes, so the page's own report comes before the one from
    // /frame.
    const QString page = trustedPage("/main",
        std::string(kSurvey) + "<iframe src=\"/frame\"></iframe><iframe src=\"" + foreignFrame.toStdString()
            + "\"></iframe>");
    // Served by the same server as /main, whose relative iframe address makes the two share an
    // origin.
    trustedPage("/frame", kSurvey);
    ASSERT_TRUE(startHelper());
    channel_->createBrowser(1, page);

    QJsonObject main = QJsonDocument::fromJson(report().toUtf8()).object();
    QJsonObject frame = QJsonDocument::fromJson(report().toUtf8()).object();
    ASSERT_FALSE(main.isEmpty());
    // The five nested objects are added after the functions, so they close the list.
    const QStringList na = kNaBridge + QStringList { "Quenta", "classApi", "Marnix", "LumoVx", "Corvel" };
    EXPECT_EQ(texts(main["na"]), na);
    EXPECT_EQ(texts(main["quenta"]),
        QStringList({ "CallNative", "RegisterCallBack", "RegisterVideoDataCallBack", "RegisterAudioDataCallBack" }));
    EXPECT_EQ(texts(main["classApi"]), QStringList({ "setCallback", "call" }));
    EXPECT_EQ(texts(main["marnix"]), QStringList({ "callAppNative" }));
    EXPECT_EQ(texts(main["lumovx"]), QStringList({ "CallLumoNative", "CallLumoRegisterCallBack" }));
    EXPECT_EQ(texts(main["corvel"]), QStringList({ "callNative", "callAppNative" }));
    EXPECT_EQ(texts(main["orvale"]).size(), 18);
    EXPECT_EQ(texts(main["orvale"]).first(), "initCore");
    EXPECT_EQ(main["containers"].toArray().at(2).toArray().size(), 4);
    EXPECT_EQ(main["version"].toString(), "2.0.0");
    EXPECT_TRUE(main["same"].toBool());
    EXPECT_EQ(texts(main["kinds"]), QStringList({ "function", "object" }));
    EXPECT_EQ(frame["na"], main["na"]) << "a same-origin frame finds the same objects";
    EXPECT_EQ(frame["orvale"], main["orvale"]);

    // The foreign frame's document has come (frames load on their own), then the same document from another origin:
    // the window names the bridge adds are exactly the difference.
    const QString noBridge = "no bridge for " + QString::fromStdString(other_.baseUrl());
    // Waiting for this line keeps the foreign frame from being torn down by the next load before
    // its script had a chance to run.
    ASSERT_TRUE(waitFor([&] { return logCount(noBridge) == 1; })) << processLog().toStdString();
    channel_->loadUrl(1, otherPage("/survey", kSurvey));
    // The survey's title is a JSON object, so the opening brace tells it from a title set by
    // anything else.
    ASSERT_TRUE(waitFor([&] { return !titles_.isEmpty() && titles_.last().startsWith('{'); }));
    const QStringList plain = texts(QJsonDocument::fromJson(titles_.last().toUtf8()).object()["names"]);
    const QStringList bridged = texts(main["names"]);
    // Built-in names occur in both lists and cancel out. The survey keeps its own variable inside
    // a function, so that does not show up as a window name either.
    const QSet<QString> added
        = QSet<QString>(bridged.begin(), bridged.end()) - QSet<QString>(plain.begin(), plain.end());
    const QSet<QString> expected = { "NaBridge", "Orvale", "dcwNativeInterface", "ipcRenderer", "bzdcwNativeInterface",
        "__bridge", "bridgeAPI", "HomeWorkManager", "homework_listeners" };
    if (webkit()) {
        // WebKit makes many of the window's built-in names only when a script first reaches them, so a page that
        // looked around more lists more: the bridge's names are all there, and none below NaBridge.
        EXPECT_TRUE(added.contains(expected)) << QStringList(expected.begin(), expected.end()).join(',').toStdString();
    } else {
        EXPECT_EQ(added, expected);
    }
    // These objects may be reached through NaBridge alone; as window names they could clash with a
    // page's own variables.
    for (const char* below : { "Quenta", "classApi", "Marnix", "LumoVx", "Corvel" })
        EXPECT_FALSE(bridged.contains(below)) << below;

    // One line came from the foreign frame and one from /survey, which makes two.
    EXPECT_TRUE(waitFor([&] { return logCount(noBridge) == 2; })) << processLog().toStdString();
    EXPECT_FALSE(take("openUrl", 200)) << "the foreign frame found no bridge";
    // Only the two bridged contexts left their trace, when they were created and when they went.
    EXPECT_TRUE(waitFor([&] { return events("bridge_OnContextReleased") == 2; }));
    EXPECT_EQ(events("bridge_OnContextCreated"), 2);
}

TEST_P(WindowObjects, DispatchFallsThroughTheSubHandlersAndThePreloadDefinesTheHomeworkClass)
{
    ASSERT_TRUE(startHelper());
    // Window.x holds a copy of CallLumoNative and is called without its object. That the report
    // arrives shows that dispatch goes by the name the function was created with, not by the
    // property it is called through.
    channel_->createBrowser(1, trustedPage("/p", R"(<script>
var out = {};
out.config = typeof NaBridge.getConfig();
NaBridge.Quenta.CallNative('aiCourse/config', '{}', function () {});
NaBridge.Marnix.callAppNative('getAppFunctionList', '');
NaBridge.Corvel.callNative('getNativeEnv', '{"userToken":"s3cret","a":1}');
NaBridge.Corvel.callNative('getNativeEnv');
NaBridge.Marnix.callAppNative('nope', '');
NaBridge.LumoVx.CallLumoNative('print', '');
window.x = NaBridge.LumoVx.CallLumoNative;
try { new HomeWorkManager().emit('none', 1); out.emit = 'no throw'; } catch (e) { out.emit = e instanceof TypeError; }
var seen = [];
var a = new HomeWorkManager(), b = new HomeWorkManager();
a.on('progress', function (v) { seen.push('first:' + v); });
b.on('progress', function (v) { seen.push('second:' + v); });
a.emit('progress', 1);
out.seen = seen;
window.x('openUrl', JSON.stringify(out));
</script>)"));

    const QJsonObject out = QJsonDocument::fromJson(report().toUtf8()).object();
    EXPECT_EQ(out["config"].toString(), "undefined");
    // Emitting an event that has no listener must throw a TypeError; true stands for that, while
    // 'no throw' or another kind of error fails.
    EXPECT_EQ(out["emit"], QJsonValue(true));
    // Listeners are shared between instances, with one for each event name: b's function replaces
    // a's, so a.emit('progress', 1) runs the second.
    EXPECT_EQ(texts(out["seen"]), QStringList({ "second:1" }));
    // The counts follow how far a name travels. GetConfig is served by nobody and leaves four
    // lines, while CallNative is passed on once. The ability line shows the token masked and the
    // keys sorted, although the page gave userToken first.
    EXPECT_TRUE(waitFor([&] {
        return logCount("Function does not exist. getConfig") == 4
            && logCount("Function does not exist. CallNative") == 1
            && logCount("Function does not exist. callAppNative") == 4 // two calls, two lines each
            && logCount("Ability call : getNativeEnv | {\"a\":1,\"userToken\":\"***\"}") == 1
            && logCount("; Execute\r") == 1 && logCount("method does not exist. nope") == 1
            && logCount("method does not exist. print") == 1;
    })) << processLog().toStdString();
    EXPECT_EQ(logCount("Function does not exist. CallLumoNative"), 0) << "the copy still arrives under its own name";
    // Only a name that nobody serves is an error; a handler passing the name down the chain writes an info line.
    const QRegularExpression errors(R"(ERROR [^;]*; Function does not exist\. (\w+))");
    QStringList failed;
    for (auto match = errors.globalMatch(processLog()); match.hasNext();)
        failed << match.next().captured(1);
    failed.sort();
    EXPECT_EQ(failed, QStringList { "getConfig" });
    EXPECT_FALSE(processLog().contains("s3cret"));
    // The page calls getNativeEnv twice, once without an argument, yet a single record is
    // expected.
    EXPECT_TRUE(waitFor([&] { return events("getNativeEnv") == 1; }));
}
