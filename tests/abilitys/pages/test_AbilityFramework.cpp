/*
 * Checks, on both backends, the path from a page's callNative to the abilities and back to the
 * function the page registered last. The first call with enough arguments creates the abilities,
 * an ability starts at its first call, and releasing the page's context stops the started ones.
 * Answers reach the page while callNative is still running, so the order of reports proves what
 * was delivered and what was dropped. The log and the analytics events lag behind and are polled
 * with waitFor.
 */
#include "AbilityFixture.h"

#include <QJsonDocument>
#include <QRegularExpression>

class AbilityFramework : public AbilityFixture, public ::testing::WithParamInterface<Backend>
{
protected:
    Backend backend() const override { return GetParam(); }
    QString extensionDirectory() const override { return QFileInfo(rendererProgram()).absolutePath(); }
};
LUMO_BOTH_BACKENDS(AbilityFramework);

TEST_P(AbilityFramework, RegistrationCreatesTheAbilitiesAndTheEnvironmentArrivesAsOneJsonText)
{
    // Written before open starts the helper; the three values come back below as vn, app and tn.
    config_["version"] = "3.2.1";
    config_["app"] = "lumo";
    config_["ChannelID"] = "ch-7";
    writeConfig();
    open();
    // Too few arguments: only the line; callAppNative: nothing; an answer before any registration is dropped.
    js("NaBridge.Corvel.callNative('getNativeEnv');"
       "r({ app: NaBridge.Corvel.callAppNative('getNativeEnv', '{}') });");
    // JSON.stringify leaves out undefined properties, so {} means that callAppNative returned
    // undefined.
    EXPECT_EQ(next(), (QJsonObject {}));
    ASSERT_TRUE(waitFor([&] { return logCount("; Execute\r") == 1; })) << processLog().toStdString();
    // The call with one argument did not create the abilities either; the next call, with an empty
    // text, does.
    EXPECT_EQ(logCount("Abilities created"), 0);
    js("call('getNativeEnv', ''); r('dropped');");
    ASSERT_EQ(report(), "dropped");
    // The carriage return ends the match at the line's end, so the bare "CallJs" is not counted in
    // lines that go on after it.
    EXPECT_TRUE(waitFor([&] {
        return logCount("; CallJs g_context_info.IsValid()\r") == 1 && logCount("; CallJs\r") == 1;
    })) << processLog().toStdString();
    EXPECT_TRUE(processLog().contains(QRegularExpression("INFO [0-9:]+ ; CallJs g_context_info.IsValid\\(\\)\r")));
    EXPECT_TRUE(processLog().contains(QRegularExpression("ERROR [0-9:]+ ; CallJs\r")));
    EXPECT_EQ(logCount("Abilities created : 5"), 1);

    js("r({ reg: typeof NaBridge.Corvel.callNative('x', function (t) {"
       "  r({ n: arguments.length, kind: typeof t, text: t }); }) });");
    // The function as second argument makes this a registration; the method's name, here x, plays
    // no part.
    EXPECT_EQ(next(), (QJsonObject { { "reg", "undefined" } }));
    js("r({ two: typeof call('getNativeEnv', '{\"any\":1}') });");
    // The answer is read before the report "two" although the script asks for the type of the
    // call's result: the page's function ran inside callNative, which then returned undefined.
    const QJsonObject got = next();
    EXPECT_EQ(next(), (QJsonObject { { "two", "undefined" } }));
    EXPECT_EQ(got["n"].toInt(), 1);
    EXPECT_EQ(got["kind"].toString(), "string");
    const QJsonObject env = QJsonDocument::fromJson(got["text"].toString().toUtf8()).object();
    EXPECT_EQ(env["method"].toString(), "getNativeEnvCallback");
    const QJsonObject data = env["data"].toObject();
    // QJsonObject keeps its keys sorted, so the expected list must be alphabetical.
    EXPECT_EQ(data.keys(),
        QStringList({ "apn", "app", "den", "dis", "man", "mod", "net", "os", "ovc", "ovn", "svc", "svn", "tn", "uid",
            "vc", "vn" }));
    for (const QString& key : data.keys())
        EXPECT_TRUE(data[key].isString()) << key.toStdString();
    EXPECT_EQ(data["os"], "mac");
    EXPECT_EQ(data["apn"], "Unknown");
    EXPECT_EQ(data["vn"], "3.2.1");
    // The version packed one byte per part, highest first: 3.2.1 gives 3 * 16777216 + 2 * 65536 +
    // 1 * 256 + 0 = 50462976.
    EXPECT_EQ(data["vc"], "50462976");
    EXPECT_EQ(data["app"], "lumo");
    EXPECT_EQ(data["tn"], "ch-7");
    EXPECT_EQ(data["ovc"], "");
    EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d+\\.\\d+$").match(data["ovn"].toString()).hasMatch());
    EXPECT_FALSE(data["uid"].toString().isEmpty());
    // The log is written on its own thread, in order.
    EXPECT_TRUE(waitFor([&] { return logCount("Ability call : getNativeEnv | {\"any\":1}") == 1; }));
    EXPECT_EQ(logCount("Ability call : x"), 0) << "a registration reaches no ability";
    EXPECT_EQ(logCount("Ability start : util"), 1) << "started once by its two calls";
    EXPECT_TRUE(waitFor([&] { return rawLog().contains("; CallJs\xA3\xBA{\"data\":{\"apn\":\"Unknown\""); }))
        << "the reply's line: \"CallJs\", the full-width colon of GBK and the JSON text";
    // Counts the two calls that had both arguments; the one with the name alone and callAppNative
    // leave no event.
    EXPECT_TRUE(waitFor([&] { return events("getNativeEnv") == 2; }));
}

TEST_P(AbilityFramework, NoLineOrEventCarriesTheRoomToken)
{
    open("<script>reg();</script>");
    // Three places for a token: the whole parameter text, a value in an object, and a value nested
    // one level deeper.
    js("call('setAccessToken', 'tk-s3cret-1');"
       "call('initClassroom', { roomId: 'r1', token: 'tk-s3cret-2', Authorization: { v: 'tk-s3cret-3' } });"
       "r('sent');");
    ASSERT_EQ(report(), "sent");
    // The log keeps the order of the calls, so once this line is there the one for setAccessToken
    // is too.
    ASSERT_TRUE(waitFor([&] { return logCount("Ability call : initClassroom") == 1; })) << processLog().toStdString();
    EXPECT_EQ(logCount("Ability call : setAccessToken | ***\r"), 1);
    // The object under Authorization is replaced as a whole by one "***", while roomId stays
    // readable.
    EXPECT_EQ(
        logCount("Ability call : initClassroom | {\"Authorization\":\"***\",\"roomId\":\"r1\",\"token\":\"***\"}"), 1);
    // Both events must have arrived before the requests are searched, or the loop below could pass
    // with nothing to look at.
    EXPECT_TRUE(waitFor([&] { return events("setAccessToken", "***") == 1 && events("initClassroom") == 1; }));
    EXPECT_FALSE(processLog().contains("s3cret"));
    // Bodies are searched decoded, since the encoded batch would hide the text.
    for (const LocalServer::Request& request : collector_.requests())
        EXPECT_EQ(sensors_analytics::BatchCodec::Decode(request.body).find("s3cret"), std::string::npos);
}

TEST_P(AbilityFramework, TheLatestRegistrationGetsEverythingAndAReleasedContextNothing)
{
    // The frame registers last; its function leaves the frame's document once it got one answer.
    trustedPage("/frame",
        std::string(kHelpers)
            + "<script>NaBridge.Corvel.callNative('reg', function (t) { r('frame ' + JSON.parse(t).method);"
              " location.href = '/plain'; }); r('frame ready');</script>");
    trustedPage("/plain", "<p>plain</p>");
    ASSERT_TRUE(startHelper());
    page_ = trustedPage("/main",
        std::string(kHelpers)
            + "<script>NaBridge.Corvel.callNative('reg', function (t) { r('main ' + JSON.parse(t).method); });"
              "</script><iframe src=\"/frame\"></iframe>");
    // Not opened through open, because the first report here is the frame's "frame ready" and not
    // "ready".
    channel_->createBrowser(1, page_);
    ASSERT_EQ(report(), "frame ready");
    js("call('getNativeEnv', '');");
    // The main page made the call, yet the frame's function gets the answer: one registration
    // counts, whichever document it came from.
    EXPECT_EQ(report(), "frame getNativeEnvCallback");
    // main, frame, then the frame's next document
    ASSERT_TRUE(waitFor([&] { return logCount("onContextCreated") == 3; })) << processLog().toStdString();
    js("call('getNativeEnv', ''); r('after');");
    // With "after" as the first report, neither function was called; the main page's older
    // registration does not come back when the frame's context goes.
    EXPECT_EQ(report(), "after");
    EXPECT_TRUE(waitFor([&] { return logCount("; CallJs g_context_info.IsValid()\r") == 1; }))
        << "the frame's context is gone: dropped";
    js("reg(); call('getNativeEnv', '');");
    EXPECT_EQ(next()["method"].toString(), "getNativeEnvCallback");
}

TEST_P(AbilityFramework, AReleaseStopsEachStartedAbilityOnceAndTheNextDocumentGetsANewManager)
{
    // Calls once before registering and once after, so one answer meets the old page's function
    // and one its own.
    trustedPage("/second",
        std::string(kHelpers)
            + "<script>call('getNativeEnv', ''); reg();"
              "call('getNativeEnv', ''); r('second');</script>");
    open("<script>reg();</script>");
    js("call('getNativeEnv', ''); call('downLoad', 'x'); call('getNativeEnv', '');");
    EXPECT_EQ(next()["method"].toString(), "getNativeEnvCallback");
    EXPECT_EQ(next()["method"].toString(), "getNativeEnvCallback");
    channel_->loadUrl(1, QString::fromStdString(pages_.baseUrl() + "/second"));
    EXPECT_EQ(next()["method"].toString(), "getNativeEnvCallback");
    EXPECT_EQ(report(), "second");
    // The new document's first answer went to the released page's function.
    EXPECT_TRUE(waitFor([&] {
        // One start for each document's manager, though each page calls getNativeEnv twice.
        return logCount("Ability start : util") == 2 && logCount("; CallJs g_context_info.IsValid()\r") == 1;
    })) << processLog().toStdString();
    // The second document is still open, so just the first one's stop is logged.
    EXPECT_EQ(logCount("Ability stop : util"), 1);
    EXPECT_EQ(logCount("Ability stop : downLoad"), 0) << "the file ability never starts";
    EXPECT_EQ(logCount("Abilities created : 5"), 2);
}
