/*
 * Drives a started helper from the browser side: each test opens a page, then sends process
 * messages to the renderer or works the page itself, and checks the outcome. Page scripts answer
 * through openUrl, which report() reads, while events() counts the analytics records that arrived.
 * The first 'ready' report has to be read before a message goes out, since it shows that the
 * page's script has run and its callbacks are registered. To prove that something does not happen,
 * the tests first wait for a sign that the message was handled and then call take() with a short
 * timeout.
 */
#include "BridgeFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// The message comes with its own argument list, so the entries are set into it one at a time under
// the same index. Whole values are passed on, which keeps the type of nested lists, dictionaries
// and nulls.
CefRefPtr<CefProcessMessage> message(const char* name, CefRefPtr<CefListValue> args)
{
    CefRefPtr<CefProcessMessage> m = CefProcessMessage::Create(name);
    for (size_t i = 0; i < args->GetSize(); ++i)
        m->GetArgumentList()->SetValue(i, args->GetValue(i));
    return m;
}

CefRefPtr<CefListValue> list(std::initializer_list<const char*> texts)
{
    CefRefPtr<CefListValue> l = CefListValue::Create();
    // GetSize() is the index just past the end, so each text is appended: list({ "a", "b" }) fills
    // 0 and then 1.
    for (const char* t : texts)
        l->SetString(l->GetSize(), t);
    return l;
}

// Registers both LumoVx callbacks; each reports what it got through openUrl.
const char kCallbacks[] = R"(<script>
NaBridge.LumoVx.CallLumoRegisterCallBack('systemInfoCallBack', function (name, text) {
  NaBridge.LumoVx.CallLumoNative('openUrl', JSON.stringify({ sys: [name, text] }));
});
NaBridge.LumoVx.CallLumoRegisterCallBack('imageDataCallBack', function (name, buffer, n, w, h, x, y) {
  NaBridge.LumoVx.CallLumoNative('openUrl', JSON.stringify({ img: [name, Array.from(new Uint8Array(buffer)), n, w, h, x, y] }));
});
NaBridge.LumoVx.CallLumoNative('openUrl', 'ready');
</script>)";

} // namespace

class ProcessMessages : public BridgeBackendFixture
{
protected:
    // Must return void because of the ASSERT macros, which leave just this function when they
    // fail. A page passed in has to send 'ready' through openUrl, or the last check waits in vain.
    void open(const std::string& html = kCallbacks)
    {
        ASSERT_TRUE(startHelper());
        channel_->createBrowser(1, trustedPage("/p", html));
        ASSERT_EQ(report(), "ready");
    }
};
LUMO_BOTH_BACKENDS(ProcessMessages);

TEST_P(ProcessMessages, ExecuteRunsABridgeFunctionInTheNewestContextAndLeavesOutOtherValueTypes)
{
    open("<script>NaBridge.LumoVx.CallLumoNative('openUrl', 'ready');</script>");
    CefRefPtr<CefListValue> args = CefListValue::Create();
    args->SetString(0, "openUrl");
    args->SetDictionary(1, CefDictionaryValue::Create());
    args->SetString(2, "https://x.example/");
    CefRefPtr<CefListValue> outer = CefListValue::Create();
    outer->SetString(0, "CallLumoNative");
    outer->SetList(1, args);
    sendToRenderer(message("msg_Execute_V8Handler", outer));
    EXPECT_EQ(report(), "https://x.example/");
    EXPECT_TRUE(waitFor([&] { return events("bridge_onMsgExecuteV8Handler", "unsupport value type!") == 1; }));
    // The empty text counts the message's plain record, apart from the record about the skipped
    // value.
    EXPECT_EQ(events("bridge_onMsgExecuteV8Handler", ""), 1);
}

TEST_P(ProcessMessages, ExecuteAfterTheNewestBridgedContextWentSendsOnlyTheAnalytics)
{
    open("<script>NaBridge.LumoVx.CallLumoNative('openUrl', 'ready');</script>");
    channel_->loadUrl(1, otherPage("/plain", "<title>plain</title>"));
    // The title proves that the page without a bridge has replaced the first one, so the message
    // below meets no bridged context.
    ASSERT_TRUE(waitFor([&] { return titles_.contains("plain"); }));
    CefRefPtr<CefListValue> args = CefListValue::Create();
    args->SetString(0, "openUrl");
    // A null is another type that is left out, so the record about it is expected even though no
    // function can be run.
    args->SetNull(1);
    args->SetString(2, "https://x.example/");
    CefRefPtr<CefListValue> outer = CefListValue::Create();
    outer->SetString(0, "CallLumoNative");
    outer->SetList(1, args);
    sendToRenderer(message("msg_Execute_V8Handler", outer));
    EXPECT_TRUE(waitFor([&] {
        return events("bridge_onMsgExecuteV8Handler", "") == 1
            && events("bridge_onMsgExecuteV8Handler", "unsupport value type!") == 1;
    }));
    // Looked for after both records have come, when the message is known to be handled; an earlier
    // look could end before a late call.
    EXPECT_FALSE(take("openUrl", 300)) << "the released page runs nothing";
    EXPECT_TRUE(channel_->isConnected());
}

TEST_P(ProcessMessages, UpdateResultAsksForTheInstallWithAFreshIdWhenItSucceeded)
{
    open();
    // The failed result goes first. Were it to cause a request too, two would arrive and the
    // second take() below would find one.
    CefRefPtr<CefListValue> failed = CefListValue::Create();
    failed->SetInt(0, 7);
    failed->SetString(1, "{\"success\":0}");
    sendToRenderer(message("msg_update_download_result", failed));
    CefRefPtr<CefListValue> ok = CefListValue::Create();
    ok->SetInt(0, 7);
    // The comma before the brace is deliberate: the text must be accepted although strict JSON
    // forbids it.
    ok->SetString(1, "{\"success\":1,}");
    sendToRenderer(message("msg_update_download_result", ok));
    CefRefPtr<CefProcessMessage> install = take("msg_update_install");
    ASSERT_TRUE(install);
    // Both results carry 7, so a 0 here shows that the request has an id of its own and does not
    // repeat theirs.
    EXPECT_EQ(install->GetArgumentList()->GetInt(0), 0) << "the first id this renderer drew";
    EXPECT_FALSE(take("msg_update_install", 300)) << "only the successful result asks";
}

TEST_P(ProcessMessages, StudentIdFromTheExtraInfoReachesAnalyticsUntilTheBrowserClearsIt)
{
    // The student id is read from index 3, which is why three empty texts stand before it.
    CefRefPtr<CefListValue> extra = list({ "", "", "", "12345" });
    extra->SetBool(4, false);
    ASSERT_TRUE(startHelper(extra));
    channel_->createBrowser(
        1, trustedPage("/p", "<script>NaBridge.LumoVx.CallLumoNative('openUrl', 'ready');</script>"));
    ASSERT_EQ(report(), "ready");
    // Gives the student id of the first record with this event id. "none" means no such record has
    // come, which keeps that case apart from a record whose id is empty.
    auto studentOf = [&](const std::string& event) {
        ReceivedRecords records(collector_.requests());
        for (cJSON* r : records.all()) {
            if (ReceivedRecords::property(r, "event_id") == event)
                return ReceivedRecords::property(r, "student_id");
        }
        return std::string("none");
    };
    EXPECT_TRUE(waitFor([&] { return studentOf("bridge_OnLoadEnd") == "12345"; })) << studentOf("bridge_OnLoadEnd");
    sendToRenderer(message("msg_set_student_id", list({ "" })));
    // The id changes on the analytics loop: later events carry the empty one.
    auto cleared = [&] {
        ReceivedRecords records(collector_.requests());
        for (cJSON* r : records.all()) {
            if (ReceivedRecords::property(r, "event_id") == "bridge_onMsgReloadConfig"
                && ReceivedRecords::property(r, "student_id").empty())
                return true;
        }
        sendToRenderer(message("msg_reload_config", CefListValue::Create()));
        return false;
    };
    EXPECT_TRUE(waitFor(cleared));
}

TEST_P(ProcessMessages, SystemInfoReachesTheRegisteredFunctionOnceAfterTheMessage)
{
    open();
    CefRefPtr<CefListValue> args = CefListValue::Create();
    args->SetString(0, "systemInfoCallBack");
    // The arguments travel in a list of their own at index 1, behind the callback's name; the page
    // function then receives the name followed by the text.
    args->SetList(1, list({ "{\"cpu\":3}" }));
    sendToRenderer(message("systemInfoCallBack", args));
    const QJsonObject got = QJsonDocument::fromJson(report().toUtf8()).object();
    EXPECT_EQ(got["sys"].toArray(), QJsonArray({ "systemInfoCallBack", "{\"cpu\":3}" }));
    EXPECT_FALSE(take("openUrl", 300)) << "called once";
    EXPECT_TRUE(waitFor([&] {
        return events("OnSystemInfoCallBack", "") == 1 && events("RunJsCallBack", "1") == 1
            && events("RunJsCallBack", "3") == 1;
    }));
    EXPECT_EQ(events("RunJsCallBack", "2"), 0);
}

TEST_P(ProcessMessages, ImageDataGivesTheFileBytesZeroFilledToTheCountAndNeverMore)
{
    open();
    QFile file(dir_.filePath("marker.raw"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c", 12));
    file.close();
    // The same 12-byte file is asked for with four counts: 20 adds 8 zero bytes, 4 cuts the file
    // short, and -5 gives an empty buffer while the page is still told -5.
    const struct
    {
        int count;
        QJsonArray bytes;
    } cases[] = {
        { 12, { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 } },
        { 20, { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0, 0, 0, 0, 0, 0, 0, 0 } },
        { 4, { 1, 2, 3, 4 } },
        { -5, {} },
    };
    for (const auto& c : cases) {
        CefRefPtr<CefListValue> data = CefListValue::Create();
        // Index 0 is a decoy, because the name the page sees comes from the outer list. Index 1 is
        // the count, 2 to 5 are w, h, x and y, and 6 is the path, whose bytes reach the page in
        // its place.
        data->SetString(0, "ignored");
        data->SetInt(1, c.count);
        data->SetInt(2, 3);
        data->SetInt(3, 2);
        data->SetInt(4, 1);
        data->SetInt(5, 0);
        data->SetString(6, file.fileName().toStdString());
        CefRefPtr<CefListValue> args = CefListValue::Create();
        args->SetString(0, "imageDataCallBack");
        args->SetList(1, data);
        sendToRenderer(message("imageDataCallBack", args));
        const QJsonArray got = QJsonDocument::fromJson(report().toUtf8()).object()["img"].toArray();
        ASSERT_EQ(got.size(), 7) << c.count;
        EXPECT_EQ(got.at(0).toString(), "imageDataCallBack");
        EXPECT_EQ(got.at(1).toArray(), c.bytes) << c.count;
        EXPECT_EQ(got.at(2).toInt(), c.count);
        EXPECT_EQ(QJsonArray({ got.at(3), got.at(4), got.at(5), got.at(6) }), QJsonArray({ 3, 2, 1, 0 }));
    }
}

TEST_P(ProcessMessages, ReloadedConfigurationDecidesWhichPagesGetTheBridge)
{
    // Without this entry the page's origin gets no bridge, so its script takes the title branch.
    config_.remove("bridgeOrigins");
    writeConfig();
    const QString page = trustedPage("/p", R"(<script>
if (typeof NaBridge === 'undefined') document.title = 'plain'; else NaBridge.LumoVx.CallLumoNative('openUrl', 'bridge');
</script>)");
    ASSERT_TRUE(startHelper());
    channel_->createBrowser(1, page);
    ASSERT_TRUE(waitFor([&] { return titles_.contains("plain"); }));

    config_["bridgeOrigins"] = QJsonArray { QString::fromStdString(pages_.baseUrl()) };
    writeConfig();
    channel_->reload(1);
    // The first load end belongs to createBrowser and the second to the reload.
    ASSERT_TRUE(waitForMainLoadEnd(2));
    // WebKit may tell the reloaded document's title after its load end.
    EXPECT_TRUE(waitFor([&] { return titles_.count("plain") == 2; }))
        << "the change counts only after the reload message";

    // Has to go out before the reload, because a page gets its bridge when its context is made;
    // the document already open would stay without one.
    sendToRenderer(message("msg_reload_config", CefListValue::Create()));
    channel_->reload(1);
    EXPECT_EQ(report(), "bridge");
}

TEST_P(ProcessMessages, ThirtyTenMegabyteRecordsFromAPageLeaveTheStagingFileUnderItsCap)
{
    // 300 MB of records take seconds to make and refuse on a loaded machine.
    ASSERT_TRUE(startHelper());
    // Each large text is over 10 MiB and ends in its own number, so no two are equal. The small
    // record follows them to show that recording still works after the refusals.
    channel_->createBrowser(1,
        trustedPage("/p",
            "<script>var big = 'x'.repeat(10 * 1024 * 1024);"
            "for (var i = 0; i < 30; ++i) NaBridge.sc('page_event', big + i);"
            "NaBridge.sc('page_event', 'small');"
            "NaBridge.LumoVx.CallLumoNative('openUrl', 'ready');</script>"));
    ASSERT_EQ(report(60000), "ready");
    ASSERT_TRUE(waitFor([&] { return events("page_event", "small") == 1; }, 20000));
    // The web process's staging file and its ".tmp".
    const QFileInfoList staged = QDir(home_.appSupport() + "/LuMoVenxo").entryInfoList({ "Report.dat.*" }, QDir::Files);
    EXPECT_FALSE(staged.isEmpty());
    for (const QFileInfo& info : staged) {
        // The cap of 4 MiB is less than a single large record, so not even one of them fits.
        EXPECT_LE(info.size(), 4 * 1024 * 1024) << info.filePath().toStdString();
        EXPECT_EQ(info.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    }
    // A null text counts the event's records whatever their text, so a large one that slipped
    // through would raise the number.
    EXPECT_EQ(events("page_event", nullptr), 1) << "only the small record was kept";
}
