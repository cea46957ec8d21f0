#include "BridgeFixture.h"
#include "ProcStatus.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QUrl>

#include <algorithm>
#include <cstdio>

namespace {

QJsonObject object(const QString& text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// What a document finds of the bridge, as JSON.
const char kFound[] = "JSON.stringify({ origin: self.origin, na: typeof NaBridge, orvale: typeof Orvale, "
                      "ipc: typeof ipcRenderer, dcw: typeof dcwNativeInterface, bridge: typeof __bridge })";

} // namespace

class BridgeEdges : public BridgeBackendFixture
{
protected:
    void answerNextCookieRequest()
    {
        CefRefPtr<CefProcessMessage> request = take("msg_get_cookie");
        ASSERT_TRUE(request);
        CefRefPtr<CefProcessMessage> answer = CefProcessMessage::Create("msg_get_cookie");
        answer->GetArgumentList()->SetInt(0, request->GetArgumentList()->GetInt(0));
        CefRefPtr<CefDictionaryValue> cookies = CefDictionaryValue::Create();
        cookies->SetString("k", "v");
        answer->GetArgumentList()->SetDictionary(1, cookies);
        sendToRenderer(answer);
    }
};
LUMO_BOTH_BACKENDS(BridgeEdges);

TEST_P(BridgeEdges, SandboxedDocumentsOfTheSchoolsAddressGetNoBridge)
{
    if (!webkit())
        GTEST_SKIP() << "the script host has no sandboxed documents";
    // An iframe sandboxed by its attribute, and one whose page the server sandboxes by its policy: both report to
    // their bridged parent by postMessage.
    const std::string tell = std::string("<script>parent.postMessage(") + kFound + ", '*');</script>";
    trustedPage("/attr", tell);
    pages_.setReply("GET", "/csp",
        { 200, tell, { { "Content-Type", "text/html" }, { "Content-Security-Policy", "sandbox allow-scripts" } } });
    const QString page = trustedPage("/main", R"(<script>
addEventListener('message', function (e) { NaBridge.LumoVx.CallLumoNative('openUrl', e.data); });
</script><iframe sandbox="allow-scripts" src="/attr"></iframe><iframe src="/csp"></iframe>)");
    ASSERT_TRUE(startHelper());
    channel_->createBrowser(1, page);
    for (int i = 0; i < 2; ++i) {
        const QJsonObject found = object(report());
        EXPECT_EQ(found["origin"].toString(), "null");
        for (const char* name : { "na", "orvale", "ipc", "dcw", "bridge" })
            EXPECT_EQ(found[name].toString(), "undefined") << name;
    }

    // The policy also sandboxes a main document: it reports through its title.
    pages_.setReply("GET", "/top",
        { 200, std::string("<script>document.title = ") + kFound + ";</script>",
            { { "Content-Type", "text/html" }, { "Content-Security-Policy", "sandbox allow-scripts" } } });
    channel_->loadUrl(1, QString::fromStdString(pages_.baseUrl() + "/top"));
    ASSERT_TRUE(waitFor([&] { return !titles_.isEmpty() && titles_.last().startsWith('{'); }));
    const QJsonObject top = object(titles_.last());
    EXPECT_EQ(top["origin"].toString(), "null");
    EXPECT_EQ(top["na"].toString(), "undefined");
    EXPECT_EQ(top["bridge"].toString(), "undefined");
    EXPECT_TRUE(waitFor([&] { return logCount("(document origin null)") == 3; })) << processLog().toStdString();
}

TEST_P(BridgeEdges, ATrustedPageLeftAndReturnedToByHistoryBackHasAWorkingBridge)
{
    if (!webkit())
        GTEST_SKIP() << "the script host keeps no session history";
    const QString page = trustedPage("/first", R"(<script>
addEventListener('pageshow', function (e) {
  var visit = +(sessionStorage.getItem('visit') || 0) + 1;
  sessionStorage.setItem('visit', visit);
  var version = typeof NaBridge.getVersion === 'function' ? NaBridge.getVersion() : undefined;
  NaBridge.getCookie(function (c) {
    NaBridge.LumoVx.CallLumoNative('openUrl', JSON.stringify({ visit: visit, version: String(version), k: c.k }));
    if (visit == 1) location.href = '/second';
  });
});
</script>)");
    trustedPage("/second", "<script>onload = function () { history.back(); };</script>");
    ASSERT_TRUE(startHelper());
    channel_->createBrowser(1, page);
    for (int visit = 1; visit <= 2; ++visit) {
        answerNextCookieRequest();
        const QJsonObject seen = object(report());
        EXPECT_EQ(seen["visit"].toInt(), visit);
        EXPECT_EQ(seen["version"].toString(), "3.1.0") << visit;
        EXPECT_EQ(seen["k"].toString(), "v") << visit;
    }
}

TEST_P(BridgeEdges, OverLargePageValuesAreAnErrorAtOnceAndLongNumbersArriveWhole)
{
    const QString page = trustedPage("/p", R"(<script>
function r(x) { NaBridge.LumoVx.CallLumoNative('openUrl', JSON.stringify(x)); }
function timed(f) {
  var t0 = Date.now(), error = '';
  try { f(); } catch (e) { error = String(e); }
  return { ms: Date.now() - t0, error: error };
}
function shared(levels) {
  var node = { leaf: 1 };
  for (var i = 0; i < levels; ++i) node = { a: node, b: node };
  return node;
}
NaBridge.LumoVx.CallLumoNative('openUrl', 'ready');
</script>)");
    ASSERT_TRUE(startHelper());
    channel_->createBrowser(1, page);
    ASSERT_EQ(report(), "ready");
    auto ask = [&](const char* code) {
        channel_->executeJavaScript(1, QString::fromUtf8(code), page);
        return object(report());
    };
    const char* calls[] = {
        "var a = []; a.length = 2147483647; r(timed(function () { ipcRenderer.sendToHost('broadcastEvent', a); }));",
        "r(timed(function () { ipcRenderer.sendToHost('broadcastEvent', [shared(64)]); }));",
        "r(timed(function () { ipcRenderer.sendToHost('statusSet', [shared(64)]); }));",
    };
    // Tens of milliseconds on an idle machine; the bound leaves room for a machine loaded by the parallel suite
    // (without the bounds the first call ran for half an hour and the others for ever).
    for (const char* call : calls) {
        const QJsonObject result = ask(call);
        EXPECT_LT(result["ms"].toInt(), 5000) << call;
        EXPECT_TRUE(result["error"].toString().contains("too large")) << call;
    }
    EXPECT_EQ(logCount("too large to copy"), 3);
    EXPECT_FALSE(take("msg_DBContainterToOrvale", 0)) << "nothing of an over-large value is sent";

    // Values within the bounds still go, shared members once per path; the page is still answering.
    const QJsonObject fine = ask("r(timed(function () { ipcRenderer.sendToHost('broadcastEvent', [shared(3)]); }));");
    EXPECT_EQ(fine["error"].toString(), "");
    CefRefPtr<CefProcessMessage> sent = take("msg_DBContainterToOrvale");
    ASSERT_TRUE(sent);
    EXPECT_EQ(QString::fromStdString(sent->GetArgumentList()->GetString(0).ToString()).count("leaf"), 8);

    channel_->executeJavaScript(
        1, "bzdcwNativeInterface.bzSendToHost(1e70); bzdcwNativeInterface.bzSendToHost(-2e300)", page);
    for (const std::string& expected : { "1" + std::string(70, '0'), std::string("-2") + std::string(300, '0') }) {
        CefRefPtr<CefProcessMessage> number = take("msg_BZDBContainterToOrvale");
        ASSERT_TRUE(number);
        const std::string text = number->GetArgumentList()->GetString(0).ToString();
        // Doubles that large are not exact: their digits past the 17th are the double's own.
        EXPECT_EQ(text.size(), expected.size());
        EXPECT_EQ(text.substr(0, 2), expected.substr(0, 2));
    }
}

TEST_P(BridgeEdges, WebClassesEnteredAndLeftInOneRendererLeaveNoPageBehind)
{
    // A class page holds 32 MB that only its stored SDK, setCallback and LumoVx functions reach.
    trustedPage("/class", R"(<script>
var held = [];
for (var i = 0; i < 64; ++i) held.push(new Float64Array(65536).fill(i));
function keep() { return held.length; }
var core = NaBridge.cmd('makeCoreId');
Orvale.registerCoreCommonCallBack(core, keep);
Orvale.registerVideoDataCallBack(core, keep);
NaBridge.cmd('setCallback', 'onKeep', keep);
NaBridge.LumoVx.CallLumoRegisterCallBack('systemInfoCallBack', keep);
NaBridge.LumoVx.CallLumoNative('openUrl', 'class ' + location.href.split('?')[1]);
</script>)");
    ASSERT_TRUE(startHelper());
    // The page's collector runs on its own time: what is measured is the least PSS over three seconds.
    auto settledPss = [&] {
        long long least = 0;
        for (int k = 0; k < 12; ++k) {
            waitFor([] { return false; }, 250);
            const long long kb = procFieldKb(channel_->processId(), "smaps_rollup", "Pss");
            least = least == 0 ? kb : std::min(least, kb);
        }
        return least;
    };
    // Twenty classes: WebKit's collector takes the first pages only once later ones have allocated enough
    // (after ten, garbage of several pages may still wait). LUMO_TEST_WEB_CLASSES enters another number.
    const int kClasses = qEnvironmentVariableIntValue("LUMO_TEST_WEB_CLASSES") > 1
        ? qEnvironmentVariableIntValue("LUMO_TEST_WEB_CLASSES")
        : 20;
    long long afterFirst = 0;
    for (int i = 1; i <= kClasses; ++i) {
        const QString url = QString::fromStdString(pages_.baseUrl()) + "/class?" + QString::number(i);
        if (i == 1)
            channel_->createBrowser(1, url);
        else
            channel_->loadUrl(1, url);
        ASSERT_EQ(report(), "class " + QString::number(i));
        if (i == 1)
            afterFirst = settledPss();
    }
    // On WebKit a last page that only allocates and drops: its collector then runs over what the classes left
    // (when it runs by itself is its own affair).
    if (webContext_) {
        trustedPage("/churn", R"(<script>
var sum = 0;
for (var i = 0; i < 96; ++i) sum += new Float64Array(1 << 20).fill(i)[7];
NaBridge.LumoVx.CallLumoNative('openUrl', 'churn ' + sum);
</script>)");
        channel_->loadUrl(1, QString::fromStdString(pages_.baseUrl()) + "/churn");
        ASSERT_TRUE(report().startsWith("churn"));
    }
    const long long afterLast = settledPss();
    std::printf("renderer PSS after the 1st web class %lld kB, after class %d %lld kB (%+lld kB)\n", afterFirst,
        kClasses, afterLast, afterLast - afterFirst);
    ASSERT_GT(afterFirst, 0);
    // Each page kept would be 32 MB more (19 of them before the fix); up to three pages' garbage may still wait.
    EXPECT_LT(afterLast - afterFirst, 96 * 1024);
}

TEST_P(BridgeEdges, OfFileDocumentsOnlyTheApplicationsOwnGetTheBridge)
{
    if (!webkit())
        GTEST_SKIP() << "the script host gives file documents their own origin";
    const QString container = QStringLiteral(LUMO_CONTAINER_PAGE);
    const QString containerUrl = QUrl::fromLocalFile(container).toString();
    // A page outside the application folder frames the client's container, the same sandboxed, a link to it from
    // outside, a file of the container's name whose query and fragment name the container, data: and about:blank.
    const QString outside = home_.path() + "/outside";
    ASSERT_TRUE(QDir().mkpath(outside));
    ASSERT_TRUE(QFile::link(container, outside + "/link.html"));
    QFile named(outside + "/bzcontainer.html");
    ASSERT_TRUE(named.open(QIODevice::WriteOnly));
    named.write("<script>document.title = typeof NaBridge;</script>");
    named.close();
    QFile page(outside + "/index.html");
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    const QString frames = QStringLiteral("<iframe src='%1'></iframe><iframe sandbox='allow-scripts' src='%1'></iframe>"
                                          "<iframe src='link.html'></iframe><iframe src='bzcontainer.html?u=%1#%2'>"
                                          "</iframe><iframe src='data:text/html,<b>x</b>'></iframe>"
                                          "<iframe src='about:blank'></iframe>")
                               .arg(containerUrl, container);
    page.write(frames.toUtf8());
    page.close();
    ASSERT_TRUE(startHelper());
    channel_->createBrowser(1, QUrl::fromLocalFile(outside + "/index.html").toString());
    // The page itself and three file frames get none, nor do data:, about:blank and the containers' empty frames:
    // only the container gets the bridge.
    EXPECT_TRUE(waitFor([&] { return logCount("no bridge for file:// (") == 4; })) << processLog().toStdString();
    EXPECT_TRUE(waitFor([&] { return logCount("no bridge for  (document origin null)") >= 2; }));
    EXPECT_TRUE(waitFor([&] { return events("bridge_OnContextCreated") == 1; }));
    EXPECT_EQ(events("bridge_OnContextCreated", containerUrl.toUtf8().constData()), 1);
    EXPECT_EQ(logCount("no bridge for file:// ("), 4);

    // The container as the view's page: its bridge is there for the classroom to drive.
    channel_->loadUrl(1, containerUrl);
    ASSERT_TRUE(waitFor([&] { return events("bridge_OnContextCreated") == 2; }));
    channel_->executeJavaScript(1,
        "document.title = JSON.stringify({ origin: self.origin, na: typeof NaBridge, "
        "bz: typeof bzdcwNativeInterface, load: typeof loadDWC })");
    ASSERT_TRUE(waitFor([&] { return !titles_.isEmpty() && titles_.last().startsWith('{'); }));
    const QJsonObject found = object(titles_.last());
    EXPECT_EQ(found["na"].toString(), "object");
    EXPECT_EQ(found["bz"].toString(), "object");
    EXPECT_EQ(found["load"].toString(), "function");
}
