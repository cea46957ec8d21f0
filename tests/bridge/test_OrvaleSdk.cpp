/*
 * Runs the helper from a copied application folder and drives the Orvale functions from a class
 * page, with our SDK, a test framework or no framework in place. open() prepares the folder, the
 * scenario and the environment, starts the helper and waits for the page's "ready". After that
 * js() runs code in the page and ask() brings one value back through the openUrl message that
 * report() reads, so each answer must be taken before the next question. The page gathers its
 * callbacks in S; the calls that reached the SDK are read from a trace file, and the reports from
 * the log and the collector.
 */
#include "BridgeFixture.h"
#include "ProcStatus.h"
#include "SoundBlocks.h"

#include "orvale/OrvaleTestPicture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The page's side: every callback is recorded in S; r(x) reports JSON.stringify(x).
const char kClassPage[] = R"(<script>
var S = { core: [], video: [], log: [], signal: [], returned: {} };
function fnv(buf) {
  var a = new Uint8Array(buf), h = 2166136261;
  for (var i = 0; i < a.length; i++) { h ^= a[i]; h = Math.imul(h, 16777619) >>> 0; }
  return h >>> 0;
}
function setup(id) {
  Orvale.registerCoreCommonCallBack(id, function (e, t) { S.core.push([id, e, t, !!S.returned[id]]); });
  Orvale.registerVideoDataCallBack(id, function (type, second, buf, n, w, h, last) {
    if (S.video.length < 40)
      S.video.push([id, type, second, buf instanceof ArrayBuffer, buf.byteLength, fnv(buf), n, w, h, last]);
  });
  Orvale.registerLogCommonCallBack(id, function (e, t) { S.log.push(t); });
}
function init(id, text) { Orvale.initCore(id, 1, text || '{}'); S.returned[id] = true; }
function types(id) { return S.core.filter(function (c) { return c[0] == id; }).map(function (c) { return JSON.parse(c[2]).type; }); }
NaBridge.LumoVx.CallLumoNative('openUrl', 'ready');
</script><iframe id="sub" src="/sub"></iframe>)";

// js() puts this before its code each time, so r exists whatever ran before. A string comes back
// with its JSON quotes: r('sent') reports "sent", quotes included.
const char kReport[] = "function r(x) { NaBridge.LumoVx.CallLumoNative('openUrl', JSON.stringify(x)); }";

// Must stay in step with the page's fnv(). The unsigned product wraps at 32 bits, which the script
// gets from Math.imul and >>> 0. Empty data gives the start value, 2166136261.
uint32_t fnv(const unsigned char* data, size_t size)
{
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * 16777619u;
    return hash;
}

// Rebuilds the frame the SDK should have sent for this counter, so a digest can be compared
// instead of the picture. The size is 320 * 240 * 3 / 2 = 115200 bytes, the count the page must
// report.
uint32_t remotePictureDigest(unsigned counter)
{
    std::vector<unsigned char> picture(320 * 240 * 3 / 2);
    orvale::fillTestPicture(picture.data(), 320, 240, counter, orvale::PictureKind::Remote);
    return fnv(picture.data(), picture.size());
}

} // namespace

// The real helper run from a copy of the application folder whose Frameworks/ holds what a case needs.
class OrvaleSdk : public BridgeBackendFixture
{
protected:
    enum class Frameworks { None, TestFramework, OurSdk };

    void SetUp() override
    {
        BridgeBackendFixture::SetUp();
        // A skip in the base SetUp() returns from that function alone, so it has to be asked for
        // here.
        if (IsSkipped())
            return;
        // A folder name outside ASCII, so the SDK's load folder must arrive as whole wide characters. WebKit's web
        // processes do not start the renderer code from such a folder (yet), so there the name stays ASCII.
        app_ = QDir(appRoot_.path())
                   .filePath(webkit() ? QStringLiteral("classroom/LumoVenxo.app")
                                      : QString::fromUtf8("课堂 Ü/LumoVenxo.app"));
        helperDir_ = app_ + "/Contents/Frameworks/LumoVenxo Helper.app/Contents/MacOS";
        // This also creates Contents/Frameworks, where open() later puts its links.
        ASSERT_TRUE(QDir().mkpath(helperDir_));
        const QString source = QFileInfo(QStringLiteral(LUMO_HELPER_PROGRAM)).absolutePath();
        ASSERT_TRUE(QFile::copy(source + "/LumoVenxo Helper", helperDir_ + "/LumoVenxo Helper"));
        // WebKit's web processes load the renderer code beside the program (not built in every configuration).
        if (QFile::exists(source + "/LumoVenxo Renderer.so")) {
            ASSERT_TRUE(QFile::copy(source + "/LumoVenxo Renderer.so", helperDir_ + "/LumoVenxo Renderer.so"));
        }
        // Both frameworks write to this one file: the test framework finds it through the variable
        // below, our SDK through the scenario's traceFile.
        trace_ = dir_.filePath("sdk-trace.txt");
        // Saved here because open() overwrites the variable. TearDown() puts it back and takes an
        // empty value as unset.
        savedScenario_ = qgetenv("LUMO_ORVALE_SCENARIO");
        qputenv("LUMO_TEST_FRAMEWORK_TRACE", trace_.toLocal8Bit());
    }
    void TearDown() override
    {
        BridgeBackendFixture::TearDown();
        qunsetenv("LUMO_TEST_FRAMEWORK_TRACE");
        if (savedScenario_.isEmpty())
            qunsetenv("LUMO_ORVALE_SCENARIO");
        else
            qputenv("LUMO_ORVALE_SCENARIO", savedScenario_);
    }
    // This and the next override point the fixture at the copy, so open() must not start the
    // helper before SetUp() has filled the folder.
    QString rendererProgram() const override { return helperDir_ + "/LumoVenxo Helper"; }
    QString extensionDirectory() const override { return helperDir_; }
    QString frameworks() const { return app_ + "/Contents/Frameworks"; }

    // Fills Frameworks/, writes the scenario (our SDK's trace goes to the same file) and opens the class page.
    void open(Frameworks kind, QJsonObject scenario = {})
    {
        // Frameworks::None matches neither branch, so the folder keeps nothing but the helper
        // application.
        if (kind == Frameworks::OurSdk) {
            for (const char* name : { "orvale_mac_framework", "orvale_mac_framework2" }) {
                const QString framework = QString(name) + ".framework";
                ASSERT_TRUE(
                    QFile::link(QStringLiteral(LUMO_FRAMEWORKS_DIR) + "/" + framework, frameworks() + "/" + framework));
            }
        } else if (kind == Frameworks::TestFramework) {
            // The framework here is a plain folder with the test library linked in under the
            // framework's name.
            ASSERT_TRUE(QDir().mkpath(frameworks() + "/orvale_mac_framework.framework"));
            ASSERT_TRUE(QFile::link(QStringLiteral(LUMO_TEST_FRAMEWORK),
                frameworks() + "/orvale_mac_framework.framework/orvale_mac_framework"));
        }
        // Added to the function's own copy of the scenario, and replaces any traceFile a caller
        // passes.
        scenario["traceFile"] = trace_;
        QFile file(dir_.filePath("scenario.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(scenario).toJson());
        file.close();
        // Has to come before startHelper(): the helper sees the environment it was started with.
        qputenv("LUMO_ORVALE_SCENARIO", file.fileName().toLocal8Bit());
        ASSERT_TRUE(startHelper());
        // Served before the class page opens, because that page's iframe asks for /sub as it
        // loads.
        trustedPage("/sub", "<p>sub</p>");
        page_ = trustedPage("/class", kClassPage);
        channel_->createBrowser(1, page_);
        // The script sends "ready" as its last statement, so setup(), init() and types() exist by
        // now. Taking the message here also keeps it from being read as the answer to the first
        // ask().
        ASSERT_EQ(report(), "ready");
    }
    void js(const std::string& code)
    {
        ASSERT_TRUE(channel_->executeJavaScript(1, QString::fromStdString(std::string(kReport) + code), page_));
    }
    QJsonValue ask(const std::string& expression)
    {
        js("r(" + expression + ");");
        // QJsonDocument is given an array because Qt 5 takes only an array or object at the top: 5
        // travels as [5] and is unpacked again. An answer that is not JSON becomes an undefined
        // value, which reads as 0 or false.
        return QJsonDocument::fromJson(("[" + report() + "]").toUtf8()).array().at(0);
    }
    bool waitForPage(const std::string& condition)
    {
        // Each try is a full round trip to the page. toBool() is true for a JSON true alone, so a
        // condition must be a comparison: "S.core.length >= 1" works, "S.core.length" would count
        // as false.
        return waitFor([&] { return ask(condition).toBool(); });
    }
    QStringList traceLines() const
    {
        QFile file(trace_);
        // No file yet means no call yet, so the trace can be polled from the start.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    // Counts whole lines that are equal, not lines that contain the text, which is why callers
    // write "destroyAll " with its trailing space.
    int traced(const QString& line) const { return traceLines().count(line); }
    // Whether any analytics record the collector got holds the text.
    bool collectorHolds(const char* text) const
    {
        ReceivedRecords records(collector_.requests());
        for (cJSON* record : records.all()) {
            // The record is searched as printed text, so keys and values both count. The printed
            // string belongs to this loop and is freed before either way out.
            char* printed = cJSON_PrintUnformatted(record);
            const bool found = printed && std::strstr(printed, text);
            cJSON_free(printed);
            if (found)
                return true;
        }
        return false;
    }

    // Removed with the fixture object, and the copied application with it.
    QTemporaryDir appRoot_;
    QString app_;
    QString helperDir_;
    QString trace_;
    // Set by open(); js() passes it along, so neither js() nor ask() is of use before open().
    QString page_;
    QByteArray savedScenario_;
};

TEST_P(OrvaleSdk, APageEntersTheRoomAndGetsTheTeachersFramesCorePerCore)
{
    open(Frameworks::OurSdk, { { "echoSignal", true } });
    const int id = ask("NaBridge.cmd('makeCoreId')").toInt();
    js("setup(" + std::to_string(id)
        + ");"
          "Orvale.registerSignalCommonCallBack("
        + std::to_string(id)
        + ", function () { S.signal.push('first'); });"
          "Orvale.registerSignalCommonCallBack("
        + std::to_string(id)
        + ", function (e, t) { S.signal.push(t); });"
          "init("
        + std::to_string(id) + ");");
    ASSERT_TRUE(waitForPage("S.core.length >= 1"));
    // S.returned is set by the statement after initCore, so a true in slot 3 shows that the
    // callback came later and not from inside the call.
    const QJsonArray first = ask("S.core[0]").toArray();
    EXPECT_EQ(first.at(1).toInt(), 0);
    EXPECT_EQ(QJsonDocument::fromJson(first.at(2).toString().toUtf8())["type"].toString(), "CORE_INIT_SUCCESS");
    EXPECT_TRUE(first.at(3).toBool()) << "after initCore returned";

    js("Orvale.startRoom(" + std::to_string(id)
        + ", '{\"token\":\"s3cret\",\"room\":\"r\"}');"
          "Orvale.sendSignalMessage("
        + std::to_string(id) + ", '{\"hello\":1}');");
    ASSERT_TRUE(waitForPage("types(" + std::to_string(id) + ").indexOf('ENTER_ROOM_SUCCESS') >= 0"));
    ASSERT_TRUE(waitForPage("S.video.length >= 5"));
    const QJsonArray frames = ask("S.video").toArray();
    // Starting at -1 lets a counter of 0 pass. Counters must grow but may skip, as frames can be
    // dropped.
    int previous = -1;
    for (const QJsonValue& value : frames) {
        // Slots follow the push in the page's script: 0 core, 1 type, 2 sender, 3 whether it is an
        // ArrayBuffer, 4 its length, 5 digest, 6 byte count, 7 and 8 size, 9 counter.
        const QJsonArray f = value.toArray();
        EXPECT_EQ(f.at(0).toInt(), id);
        EXPECT_EQ(f.at(1).toString(), "CAPTURE_VIDEO_REMOTE_DATA");
        EXPECT_EQ(f.at(2).toString(), "teacher-1");
        EXPECT_TRUE(f.at(3).toBool());
        EXPECT_EQ(f.at(4).toInt(), 115200);
        EXPECT_EQ(f.at(6).toInt(), 115200);
        EXPECT_EQ(f.at(7).toInt(), 320);
        EXPECT_EQ(f.at(8).toInt(), 240);
        const int counter = f.at(9).toInt();
        EXPECT_GT(counter, previous);
        previous = counter;
        // The digest is read as a double because it can exceed an int, while a double holds every
        // 32-bit value exactly.
        EXPECT_EQ(static_cast<uint32_t>(f.at(5).toDouble()), remotePictureDigest(static_cast<unsigned>(counter)))
            << "frame " << counter;
    }
    const QJsonArray echoes = ask("S.signal").toArray();
    ASSERT_FALSE(echoes.isEmpty());
    for (const QJsonValue& s : echoes)
        EXPECT_NE(s.toString(), "first") << "the second registration replaced the first";

    // A count above the page's ArrayBuffer: our SDK reads every byte it is given, and gets only the buffer's.
    js("Orvale.sendVideoData(" + std::to_string(id) + ", new ArrayBuffer(500), 99999, 1, 1);");
    // A new ArrayBuffer is filled with zeros, so the digest of the 500 bytes is known beforehand.
    // The trace must show 500 bytes, not the 99999 asked for.
    const std::vector<unsigned char> zeros(500, 0);
    const QString sent = QString("sendVideoData %1 500 1x1 %2").arg(id).arg(fnv(zeros.data(), zeros.size()));
    EXPECT_TRUE(waitFor([&] { return traced(sent) == 1; })) << sent.toStdString();

    // An audio count far above the page's ArrayBuffer: the renderer's buffer stays the buffer's size.
    const long long before = procFieldKb(channel_->processId(), "status", "VmSize");
    js("Orvale.sendAudioData(" + std::to_string(id) + ", new ArrayBuffer(640), 2147483647, 1);");
    const QString audio = QString("sendAudioData %1 640").arg(id);
    EXPECT_TRUE(waitFor([&] { return !traceLines().filter(audio).isEmpty(); })) << audio.toStdString();
    EXPECT_LT(procFieldKb(channel_->processId(), "status", "VmSize") - before, 512 * 1024) << "no 2 GiB buffer";

    // The SDK got the token; no log line or analytics copy holds it.
    EXPECT_EQ(traceLines().filter("startRoom").filter("s3cret").size(), 1);
    // One event for the core although many frames have arrived: only the first is reported.
    EXPECT_TRUE(waitFor([&] { return events("bridge_first_remote_video", "320x240") == 1; }));

    // A second core after the first is gone reports its own first frame.
    js("Orvale.stopRoom(" + std::to_string(id) + "); Orvale.destroyCore(" + std::to_string(id) + ");");
    const int second = ask("NaBridge.cmd('makeCoreId')").toInt();
    ASSERT_NE(second, id);
    // S.video is emptied first, so its entry 0 can be checked for the second core's id.
    js("S.video = []; setup(" + std::to_string(second) + "); init(" + std::to_string(second)
        + ");"
          "Orvale.startRoom("
        + std::to_string(second) + ", '{}');");
    ASSERT_TRUE(waitForPage("S.video.length >= 3"));
    EXPECT_EQ(ask("S.video[0][0]").toInt(), second);
    EXPECT_TRUE(waitFor([&] { return events("bridge_first_remote_video", "320x240") == 2; }));
    // The total without a detail to match: no first-frame event of another kind came beside the
    // two.
    EXPECT_EQ(events("bridge_first_remote_video"), 2);
    EXPECT_GE(events("bridge_appCoreCommonCallback", "ENTER_ROOM_SUCCESS"), 2);

    // Waiting for the startRoom record gives the absence checks below their weight: the record
    // that could have held the token has arrived, and the mask is found in the records.
    EXPECT_TRUE(waitFor([&] { return collectorHolds("bridge_startRoom"); }));
    EXPECT_TRUE(collectorHolds("***"));
    EXPECT_FALSE(collectorHolds("s3cret"));
    EXPECT_FALSE(processLog().contains("s3cret"));
}

TEST_P(OrvaleSdk, WithoutAFrameworkInitCoreFailsThroughTheStoredCoreFunctionOnly)
{
    open(Frameworks::None);
    // No core function stored yet: nothing reaches the page.
    js("init(6);");
    js("Orvale.registerCoreCommonCallBack(5, function (e, t) { S.core.push([5, e, t, !!S.returned[5]]); });"
       "init(5);");
    ASSERT_TRUE(waitForPage("S.core.length >= 1"));
    const QJsonArray answer = ask("S.core").toArray();
    // One entry in all, so init(6) left nothing in the page, not even late.
    ASSERT_EQ(answer.size(), 1);
    const QJsonArray only = answer.at(0).toArray();
    EXPECT_EQ(only.at(0).toInt(), 5);
    EXPECT_EQ(only.at(1).toInt(), 0);
    EXPECT_EQ(
        only.at(2).toString(), "{\"data\":{\"error\":\"bridge_orvaledll_load_fail\"},\"type\":\"CORE_INIT_FAIL\"}");
    EXPECT_TRUE(only.at(3).toBool()) << "after initCore returned";
    // Loads: initCore(6), the registration for 5, initCore(5).
    EXPECT_TRUE(waitFor([&] { return events("bridge_orvaleframework_load_fail") == 3; }));
    EXPECT_TRUE(waitFor([&] { return events("bridge_appCoreCommonCallback", "CORE_INIT_FAIL") == 1; }));
    // No failure was reported for core 6 either, since it had no function to call.
    EXPECT_EQ(events("bridge_appCoreCommonCallback"), 1);
}

TEST_P(OrvaleSdk, TheTestFrameworkWithoutCloudConfigWorksAndArgumentsFollowTheirRules)
{
    open(Frameworks::TestFramework);
    // Each call tries one rule. The id '7' is read as 7 and 'abc' as 0. Byte counts are cut to the
    // buffer: 99999 of 500 becomes 500, 40 of 10 becomes 10. The count -1, a video call with four
    // arguments, initCore with two and a callback that is no function must not reach the
    // framework.
    js("Orvale.initCore(1, 1);"
       "Orvale.sendVideoData(1, new ArrayBuffer(8), 8, 2);"
       "Orvale.registerAudioDataCallBack(1, 'not a function');"
       "Orvale.sendVideoData('7', new ArrayBuffer(1000), 1000, 320, 240);"
       "Orvale.sendVideoData('abc', new ArrayBuffer(500), 500, 16, 16);"
       "Orvale.sendVideoData(2, new ArrayBuffer(500), 99999, 1, 1);"
       "Orvale.sendAudioData(3, new ArrayBuffer(100), -1, 0);"
       "Orvale.sendAudioData(3, new ArrayBuffer(100), 50, 4);"
       "Orvale.sendAudioData(3, new ArrayBuffer(10), 40, 4);"
       "Orvale.setCameraCtrl(4, '{\"password\":\"pw1\",\"action\":\"open\"}');"
       "Orvale.startRoom(4, '{}');"
       "r('sent');");
    ASSERT_EQ(report(), "\"sent\"");
    // Read without waiting: 'sent' is reported after the last call has returned, so the calls are
    // already in the trace.
    const QStringList lines = traceLines();
    EXPECT_EQ(lines.filter("setDllLoadDir").size(), 1);
    // Three steps up from the helper's MacOS folder, past Contents and LumoVenxo Helper.app, lead
    // to the application's Frameworks folder.
    EXPECT_TRUE(lines.contains("setDllLoadDir " + helperDir_ + "/../../../"))
        << lines.filter("setDllLoadDir").join('|').toStdString();
    EXPECT_EQ(lines.filter("initCore").size(), 0);
    EXPECT_EQ(lines.filter("sendVideoData").size(), 3) << "four arguments are refused";
    EXPECT_TRUE(lines.contains("sendVideoData 7 1000 320x240"));
    EXPECT_TRUE(lines.contains("sendVideoData 0 500 16x16"));
    EXPECT_TRUE(lines.contains("sendVideoData 2 500 1x1")) << "never more than the ArrayBuffer holds";
    EXPECT_EQ(lines.filter("sendAudioData").size(), 2) << "a negative count is refused";
    EXPECT_TRUE(lines.contains("sendAudioData 3 50 4"));
    EXPECT_TRUE(lines.contains("sendAudioData 3 10 4"));
    EXPECT_TRUE(lines.contains("setCameraCtrl 4 {\"password\":\"pw1\",\"action\":\"open\"}"));
    EXPECT_TRUE(lines.contains("startRoom 4 {}"));
    EXPECT_EQ(lines.filter("registerAudioDataCallBack").size(), 0);

    EXPECT_TRUE(waitFor([&] { return events("bridge_orvaledll_getfunc_fail") >= 1; }));
    // The test framework lacks setCloudConfig. That is reported once and does not stop the other
    // functions from working.
    EXPECT_EQ(events("bridge_orvaledll_getfunc_fail", "setCloudConfig"), 1);
    EXPECT_EQ(events("bridge_orvaledll_getfunc_fail"), 1);
    // The last error line written; the log reaches its file in order.
    EXPECT_TRUE(waitFor([&] { return logCount("sendAudioData byte count < 0 -1") == 1; }));
    EXPECT_EQ(logCount("registerAudioDataCallBack !arguments[1]->IsFunction()"), 1);
    EXPECT_EQ(logCount("createCore args_count < 3  2"), 1);
    EXPECT_EQ(logCount("sendVideoData args_count < 5 4"), 1);
    // The camera event is awaited first, so the search for the password runs when its record has
    // come in.
    EXPECT_TRUE(waitFor([&] { return events("bridge_setCameraCtrl") == 1; }));
    EXPECT_FALSE(collectorHolds("pw1"));
}

TEST_P(OrvaleSdk, CoreMessagesAndMarkedLogLinesFeedAnalyticsAndStillReachThePage)
{
    // The SDK sends two extra messages after initCore: a core message that is not JSON, and a log
    // message whose data.msg has a marker followed by JSON of its own. That inner JSON sits inside
    // a JSON string, hence the doubled escapes.
    open(Frameworks::OurSdk,
        { { "messages",
            QJsonArray {
                QJsonObject { { "after", "initCore" }, { "callback", "core" }, { "raw", "not json" } },
                QJsonObject { { "after", "initCore" }, { "callback", "log" },
                    { "raw",
                        "{\"data\":{\"msg\":\"[info]:SC_SDK|{\\\"event_id\\\":\\\"e1\\\",\\\"sender\\\":\\\"s1\\\"}\"}"
                        "}" } },
            } } });
    js("setup(9); init(9);");
    ASSERT_TRUE(waitForPage("S.core.some(function (c) { return c[2] == 'not json'; })"));
    ASSERT_TRUE(waitForPage("S.log.some(function (t) { return t.indexOf('SC_SDK') >= 0; })"));
    // The marked line must come out as an event named by its event_id, e1, with the sender s1.
    EXPECT_TRUE(waitFor([&] { return events("e1", "s1") == 1; }));
    EXPECT_TRUE(waitFor([&] { return events("bridge_appCoreCommonCallback", "") == 1; }));
}

TEST_P(OrvaleSdk, TheMainFramesNavigationEndsTheCoresOnceAndOpenClassV2EndsThemFirst)
{
    open(Frameworks::OurSdk);
    js("setup(1); init(1);");
    ASSERT_TRUE(waitForPage("S.core.length >= 1"));
    if (webkit()) {
        // A sub-frame going elsewhere does not end the cores (the script host has no navigation from a page).
        trustedPage("/sub2", "<script>NaBridge.LumoVx.CallLumoNative('openUrl', 'sub2');</script>");
        js("document.getElementById('sub').src = '/sub2';");
        ASSERT_EQ(report(), "sub2");
        EXPECT_EQ(events("bridge_OnContextReleased", "destroyAll"), 0);
    }
    js("NaBridge.openClassV2('1v1_2_CC', 88, '{}');");
    CefRefPtr<CefProcessMessage> open = take("msg_open_class_v2");
    ASSERT_TRUE(open);
    // Counted as soon as the open message is taken, without a wait, so the cores must have ended
    // before it was sent. The class id, given as the number 88, arrives as text.
    EXPECT_EQ(traced("destroyAll "), 1) << "before the class is opened";
    EXPECT_EQ(open->GetArgumentList()->GetString(0).ToString(), "1v1_2_CC");
    EXPECT_EQ(open->GetArgumentList()->GetString(1).ToString(), "88");
    EXPECT_EQ(open->GetArgumentList()->GetString(2).ToString(), "{}");

    // Leaving the class page ends the cores again although openClassV2 already did, so the trace
    // goes from one destroyAll to two, with a single release event.
    channel_->loadUrl(
        1, trustedPage("/elsewhere", "<script>NaBridge.LumoVx.CallLumoNative('openUrl', 'there');</script>"));
    ASSERT_EQ(report(), "there");
    EXPECT_TRUE(waitFor([&] { return events("bridge_OnContextReleased", "destroyAll") == 1; }));
    EXPECT_TRUE(waitFor([&] { return traced("destroyAll ") == 2; }));
    // The page being left now has not used a core, so neither count may grow.
    channel_->loadUrl(1, trustedPage("/third", "<script>NaBridge.LumoVx.CallLumoNative('openUrl', 'third');</script>"));
    ASSERT_EQ(report(), "third");
    EXPECT_EQ(events("bridge_OnContextReleased", "destroyAll"), 1) << "the flag was cleared";
    EXPECT_EQ(traced("destroyAll "), 2);
}

// gtest joins parameterized cases with their parameters when the program starts, so the cases
// below this line are covered too.
LUMO_BOTH_BACKENDS(OrvaleSdk);

TEST_P(OrvaleSdk, FramesForASlowPageKeepOnlyTheNewestFewAndThePageStaysAnswering)
{
    // A frame every millisecond, with the teacher in the room at once, so the queue to the page
    // fills early.
    open(Frameworks::OurSdk, { { "frameIntervalMs", 1 }, { "teacherJoinMs", 0 } });
    const int id = ask("NaBridge.cmd('makeCoreId')").toInt();
    // Each frame takes the page 10 ms, ten times the SDK's interval.
    js("setup(" + std::to_string(id) + "); S.last = [];" + "Orvale.registerVideoDataCallBack(" + std::to_string(id)
        + ", function (type, second, buf, n, w, h, last) {"
          "  var t = Date.now(); while (Date.now() - t < 10) {}"
          "  S.last.push(last);"
          "}); init("
        + std::to_string(id) + "); Orvale.startRoom(" + std::to_string(id) + ", '{}');");
    ASSERT_TRUE(waitForPage("S.last.length >= 100"));
    // A page call waits behind a few frames only.
    QElapsedTimer timer;
    timer.start();
    // Had the frames queued without limit, this answer would wait behind all of them. 1000 ms is
    // the time the page needs for 100 frames.
    EXPECT_EQ(ask("1").toInt(), 1);
    EXPECT_LT(timer.elapsed(), 1000);
    const QJsonArray last = ask("S.last.slice(-20)").toArray();
    // Twenty counters span 19 steps. With nothing dropped the gap is 19; it must exceed 38, so on
    // average more than every second frame was left out. At ten times the SDK's interval about 190
    // is expected.
    const int gap = last.at(last.size() - 1).toInt() - last.at(0).toInt();
    EXPECT_GT(gap, 2 * (last.size() - 1)) << "frames in between were dropped, the newest kept";
    EXPECT_TRUE(waitFor([&] { return logCount("video frames dropped for a slow page") > 0; }));
    js("Orvale.stopRoom(" + std::to_string(id) + "); Orvale.destroyCore(" + std::to_string(id) + ");");
}

TEST_P(OrvaleSdk, SoundBlocksReachThePageAllAndInOrderAndAStalledPageKeepsOnlyTheirBacklog)
{
    // The teacher's sound at a block every 20 ms, the video frames beside it.
    open(Frameworks::OurSdk, { { "audioIntervalMs", 20 }, { "stampFrames", true }, { "teacherJoinMs", 0 } });
    const std::string id = std::to_string(ask("NaBridge.cmd('makeCoreId')").toInt());
    // The sound script goes in first, as it defines sound() and the record A. The callback passes
    // on the teacher's blocks alone, picked by type.
    js(std::string(sound::kSoundPageScript) + "setup(" + id + "); Orvale.registerAudioDataCallBack(" + id
        + ", function (type, second, buf) { if (type == 'CAPTURE_AUDIO_REMOTE_DATA') sound(buf); }); init(" + id
        + "); Orvale.startRoom(" + id + ", '{}');");
    ASSERT_TRUE(waitForPage("A.n.length >= 100"));
    sound::expectAllInOrder(sound::Blocks(ask("A").toObject()));
    // Checked before the stall, so a page that keeps up with some two seconds of sound must lose
    // nothing.
    EXPECT_EQ(logCount("sound blocks dropped"), 0);

    // Set ahead of the current count, so the stall falls on a block still to come.
    js("A.stallAt = A.n.length + 1;");
    // Waits for 40 blocks more than the backlog holds, so the record shows the kept blocks and
    // also what followed the stall.
    ASSERT_TRUE(waitForPage("A.stalled >= 0 && A.n.length >= A.stalled + " + std::to_string(sound::kBacklog + 40)));
    sound::expectStallKeptTheBacklog(sound::Blocks(ask("A").toObject()));
    EXPECT_TRUE(waitFor([&] { return logCount("sound blocks dropped for a slow page: 1") >= 1; }));
    js("Orvale.stopRoom(" + id + "); Orvale.destroyCore(" + id + ");");
}

TEST_P(OrvaleSdk, PacedFramesReachThePageWithinAFewFrameIntervalsAndItsMemoryStaysFlat)
{
    // 640x480 frames every millisecond: 460 MB a second of frames for the page's engine to let go of.
    open(Frameworks::OurSdk,
        { { "frameIntervalMs", 1 }, { "frameWidth", 640 }, { "frameHeight", 480 }, { "staticPicture", true },
            { "stampFrames", true }, { "teacherJoinMs", 0 } });
    // Each 20th frame's stamp (the SDK's CLOCK_MONOTONIC) back to this side, timed as it arrives.
    auto latencies = std::make_shared<std::vector<double>>();
    QObject::connect(
        channel_, &cefhost::PageChannel::processMessageReceived, [latencies](int, CefRefPtr<CefProcessMessage> m) {
            const std::string text = m->GetArgumentList()->GetString(0).ToString();
            if (m->GetName() != "msg_log_to_file" || text.compare(0, 6, "stamp ") != 0)
                return;
            // On Linux steady_clock reads CLOCK_MONOTONIC, which is the same for all processes of
            // a machine, so the SDK's stamp can be subtracted here. A difference of 3500000 ns is
            // stored as 3.5 ms.
            const double now = static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                std::chrono::steady_clock::now().time_since_epoch())
                                                       .count());
            latencies->push_back((now - std::stod(text.substr(6))) / 1e6);
        });
    const std::string id = std::to_string(ask("NaBridge.cmd('makeCoreId')").toInt());
    js("setup(" + id + "); var n = 0; Orvale.registerVideoDataCallBack(" + id
        + ", function (type, second, buf) {"
          "  if (++n % 20 == 0) NaBridge.log('stamp ' + new Float64Array(buf, 0, 1)[0]);"
          "}); init("
        + id + "); Orvale.startRoom(" + id + ", '{}');");
    // Ten stamps stand for 200 frames, so start-up is over before memory is measured.
    ASSERT_TRUE(waitFor([&] { return latencies->size() >= 10; }));

    // The renderer's memory over three seconds of frames, from the first second on.
    QElapsedTimer timer;
    timer.start();
    long long least = 0, most = 0;
    while (timer.elapsed() < 3000) {
        // A condition that is never true makes this a pause of 100 ms in which messages still come
        // in, so stamps keep being collected between memory readings.
        waitFor([&] { return false; }, 100);
        const long long kb = procFieldKb(channel_->processId(), "status", "VmRSS");
        // Zero means nothing measured yet; the first reading replaces it, as otherwise the minimum
        // would stay 0.
        least = least ? std::min(least, kb) : kb;
        most = std::max(most, kb);
    }
    js("Orvale.stopRoom(" + id + "); Orvale.destroyCore(" + id + ");");
    std::vector<double> latenciesMs = *latencies;
    // Fifty stamps stand for 1000 frames. Fewer would mean the page got far less than the SDK
    // sent.
    ASSERT_GE(latenciesMs.size(), 50u);
    std::sort(latenciesMs.begin(), latenciesMs.end());
    // The middle of the sorted values, so a few late frames on a busy machine do not decide. 4 ms
    // is four frame intervals.
    EXPECT_LT(latenciesMs[latenciesMs.size() / 2], 4.0) << "median latency in ms";
#if !defined(__SANITIZE_ADDRESS__)
    // (The sanitizer keeps freed memory aside for a while.) WebKit's collector runs on threads of its own, late on
    // a machine loaded by the parallel suite: its figure is the frame bench's (bench/orvale on WebKit).
    if (backend() == Backend::Script) {
        // A frame has 460800 bytes, so 64 MB is about 0.15 seconds of frames: a renderer that held
        // on to them would pass this limit almost at once.
        EXPECT_LT(most - least, 64 * 1024)
            << "the renderer's resident memory from " << least << " kB to " << most << " kB";
    }
#endif
}
