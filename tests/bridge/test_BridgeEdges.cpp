#include "BridgeFixture.h"

#include <QJsonDocument>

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
