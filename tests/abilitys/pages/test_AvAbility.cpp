/*
 * Tests the way between the page and the real-time SDK: calls go down and show in the SDK's
 * journal, while answers, room events, video frames and sound blocks come up through the
 * registered function. A call named in kMethods starts the ability, and every createEngine
 * registers the SDK's callbacks again. Room calls keep one order: createEngine, setAccessToken,
 * initClassroom, startClassroom. Answers, journal and log each arrive at their own pace, so the
 * tests wait for the last expected line before they compare whole sections.
 */
#include "AbilityFixture.h"
#include "ProcessTestUtil.h"
#include "SoundBlocks.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Compared as a whole with the answer to getFunctionList, so the order counts as well as the
// names.
const QStringList kMethods
    = { "getFunctionList", "getVersion", "setSdkMode", "setQOEMode", "createEngine", "setHostAddress", "setAccessToken",
          "setProxy", "initClassroom", "startClassroom", "roomCtrl", "exitClassroom", "destroyEngine", "sendSignalMsg",
          "cameraCtrl", "micCtrl", "speakerCtrl", "externalCtrl", "registerReceiveFromNative" };

// A text that occurs nowhere else, so finding it in a log line or an event can only mean the token
// got there.
const char kToken[] = "tk-7f3a-s3cret";

} // namespace

// The page's line to our real-time SDK, through its journal; an app command follows every engine creation.
class AvAbilityPage : public AbilityFixture
{
protected:
    void SetUp() override
    {
        AbilityFixture::SetUp();
        // The app command comes 20 ms after createEngine, which leaves time for the creation's own
        // answer to arrive first.
        useSdk(R"({"stepMs": 2, "enterMs": 5, "teacherMs": 5, "messages": [{"after": "createEngine", "delayMs": 20,
            "callback": "appcmd", "cmd": "a", "error": 5, "data": "b"}]})");
    }
    // Frames reach r() as {method, uid, streamId, width, bytes}, the first of each stream only.
    void openWithFrames()
    {
        // Texts are answers and go on unchanged; objects are frames, told apart by streamId.
        // Reporting just the first frame of a stream keeps the video from burying the answers that
        // next waits for.
        open("<script>var seen = {};"
             "NaBridge.Corvel.callNative('reg', function (t) {"
             "  if (typeof t === 'string') { r(t); return; }"
             "  if (seen[t.streamId]) return; seen[t.streamId] = 1;"
             "  r({ frame: t.method, uid: t.uid, streamId: t.streamId, width: t.width, height: t.height,"
             "      bytes: t.data.byteLength });"
             "});</script>");
    }
};

TEST_F(AvAbilityPage, AnswersOfTheSdkReachThePageAndEveryEngineCreationRegistersTheCallbacks)
{
    openWithFrames();
    // Outside the SDK's names: handed to the SDK, but nothing starts.
    js("call('sendUserEnv', 'x'); call('getFunctionList', '{}');");
    // The first answer belongs to the second call, so sendUserEnv was not answered.
    QJsonObject list = next();
    EXPECT_EQ(list["method"].toString(), "getFunctionListCallback");
    QStringList names;
    for (const QJsonValue& name : list["data"].toArray())
        names << name.toString();
    EXPECT_EQ(names, kMethods);
    // Cut at sendUserEnv to leave out whatever the SDK was called with while loading;
    // setFaceEngineMode between the two calls is the ability's start.
    const QStringList first = journalUntil("callNative [\"getFunctionList\",\"{}\"]");
    EXPECT_EQ(first.mid(first.indexOf("callNative [\"sendUserEnv\",\"x\"]")),
        QStringList({ "callNative [\"sendUserEnv\",\"x\"]", "setFaceEngineMode [0]",
            "callNative [\"getFunctionList\",\"{}\"]" }))
        << "getFunctionList starts the ability, sendUserEnv did not";
    // The log file is written on its own loop, after the answer may have come.
    EXPECT_TRUE(waitFor([&] { return logCount("Ability start : getFunctionList") == 1; }));

    js("call('getVersion', '');");
    EXPECT_EQ(next(),
        (QJsonObject { { "method", "getVersionCallback" },
            { "data", QJsonObject { { "name", "nimbra" }, { "version", "1.4.0" }, { "build", "linux" } } } }));

    js("call('createEngine', '{\"appType\":1,\"roomType\":2}');");
    EXPECT_EQ(next(), (QJsonObject { { "data", "success" }, { "method", "createEngineCallback" } }));
    EXPECT_EQ(
        next(), (QJsonObject { { "method", "appCmdCallback" }, { "cmd", "a" }, { "error", 5 }, { "data", "b" } }));
    // Waits for the last registration, then cuts at the creation. The two numbers in "createEngine
    // [1,2]" are the page's appType 1 and roomType 2.
    QStringList lines = journalUntil("registerRemoteAudioDataCallback [true]");
    lines = lines.mid(lines.indexOf("createEngine [1,2]"));
    EXPECT_EQ(lines,
        QStringList({ "createEngine [1,2]", "registerClassroomStateCallback [true]",
            "registerCameraCtrlResponseCallback [true]", "registerMicCtrlResponseCallback [true]",
            "registerSpeakerCtrlResponseCallback [true]", "registerAppCmdCallback [true]",
            "registerSignalStateCallback [true]", "registerSignalMsgCallback [true]", "registerLogCallback [true]",
            "registerPreviewVideoDataCallback [true]", "registerRemoteVideoDataCallback [true]",
            "registerPreviewsPreProcessCallback [true]", "registerRemoteAudioDataCallback [true]" }));
    // The event joins the command's cmd, error and data with bars: a, 5 and b become "a|5|b".
    EXPECT_TRUE(waitFor([&] { return events("tessik_event", "a|5|b") == 1; }));

    // A second creation registers again.
    js("call('createEngine', '{}');");
    // An object without appType and roomType creates an engine too.
    EXPECT_EQ(next()["method"].toString(), "createEngineCallback");
    EXPECT_TRUE(waitFor([&] { return journal().count("registerClassroomStateCallback [true]") == 2; }));
}

TEST_F(AvAbilityPage, AnAnswerThatIsNoJsonObjectReachesNothing)
{
    // Read by the helper's process, so it must be set before openWithFrames starts it.
    setEnv("LUMO_NIMBRA_VERSION_ANSWER", "1.4.0 (no json)");
    openWithFrames();
    js("call('getVersion', ''); call('getVersion', '[1]'); call('getFunctionList', '');");
    EXPECT_EQ(next()["method"].toString(), "getFunctionListCallback") << "both version answers were dropped";
    // Both calls reached the SDK, and the page's parameter "[1]" was not passed on: the journal
    // shows no arguments either time.
    EXPECT_EQ(journal().count("getVersion []"), 2);
}

TEST_F(AvAbilityPage, TheRoomsEventsAndBothVideoKindsReachThePageAndTheTokenOnlyTheSdk)
{
    openWithFrames();
    const std::string access = std::string("{\"roomId\":\"r1\",\"userId\":\"7\",\"token\":\"") + kToken + "\"}";
    // The access text goes over as one string, the camera's parameters as an object that call
    // turns into JSON.
    js("call('createEngine', '{}'); call('setAccessToken', '" + access
        + "'); call('initClassroom', '{}'); call('startClassroom', '{}');"
          "call('cameraCtrl', { action: 'devicectrl', devicestatus: true, deviceindex: '0' });");
    QJsonObject remote, preview;
    QStringList states;
    bool camera = false;
    // Frames, states and the camera's answer come in no fixed order, so each report is sorted by
    // its kind until all four are seen. The short wait of 200 ms in next lets waitFor look at its
    // own deadline; a time-out gives an empty object, which matches none of the kinds.
    ASSERT_TRUE(waitFor(
        [&] {
            const QJsonObject got = next(200);
            if (got["frame"].toString() == "videoDataCallback")
                (got["uid"].toString() == "9001" ? remote : preview) = got;
            if (got["method"].toString() == "classroomStateCallback")
                states << got["data"].toString();
            camera = camera || got["method"].toString() == "cameraCtrlResponseCallback";
            return !remote.isEmpty() && !preview.isEmpty() && states.contains("ENTER_ROOM_SUCCESS") && camera;
        },
        20000));
    EXPECT_EQ(remote["streamId"].toString(), "9001_video");
    EXPECT_EQ(preview["uid"].toString(), "7");
    EXPECT_EQ(preview["streamId"].toString(), "7_preview");
    // I420 takes one luma byte per pixel and half as much chroma: 230400 + 115200 = 345600 bytes.
    EXPECT_EQ(preview["bytes"].toInt(), 640 * 360 * 3 / 2);
    EXPECT_TRUE(waitFor([&] { return events("tessik_event", "ENTER_ROOM_SUCCESS") == 1; }));

    // The SDK got the access text as written; no line or event carries the token.
    const QString given = QString::fromUtf8(
        QJsonDocument(QJsonArray { QString::fromStdString(access) }).toJson(QJsonDocument::Compact));
    // The access text is wrapped and escaped by the same Qt writer that journal uses, so the two
    // lines can be compared as text.
    EXPECT_TRUE(journal().contains("setAccessToken " + given)) << journal().join('\n').toStdString();
    EXPECT_TRUE(waitFor([&] { return logCount("Ability call : setAccessToken | ***\r") == 1; }));
    EXPECT_FALSE(processLog().contains(kToken));
    for (const LocalServer::Request& request : collector_.requests())
        EXPECT_EQ(sensors_analytics::BatchCodec::Decode(request.body).find(kToken), std::string::npos);

    // Leaving the page stops the started abilities in their order: the face's first, then the SDK's.
    js("call('arEngineCtrl', 'no json');");
    // The invalid call just before was enough to start the face ability, so there are now two
    // abilities to stop.
    channel_->loadUrl(1, QString::fromStdString(pages_.baseUrl() + "/gone"));
    const QStringList lines = journalUntil("destroyEngine []");
    ASSERT_GE(lines.size(), 2);
    // The room is left before the engine is destroyed, also when the page goes away without asking
    // for either.
    EXPECT_EQ(lines.mid(lines.size() - 2), QStringList({ "exitClassroom []", "destroyEngine []" }));
    // The SDK's ability stops last, so once its line is there the copy of the log taken next holds
    // both.
    EXPECT_TRUE(waitFor([&] { return logCount("Ability stop : getFunctionList") == 1; }));
    const QString log = processLog();
    // indexOf gives -1 for a missing line, which would pass here; the count below makes sure that
    // the face's line exists.
    EXPECT_LT(log.indexOf("Ability stop : ar"), log.indexOf("Ability stop : getFunctionList"));
    EXPECT_EQ(log.count("Ability stop : ar"), 1);
}

TEST_F(AvAbilityPage, SoundBlocksReachThePageAllAndInOrderAndAStalledPageKeepsOnlyTheirBacklog)
{
    // The teacher's sound at the SDK's real pace (a 20 ms block every 20 ms), the teacher's video beside it.
    useSdk(R"({"stepMs": 2, "enterMs": 5, "teacherMs": 5, "lessonMs": 600000, "stampFrames": true})");
    // The function passes on sound alone and reports no answers, because each poll below takes the
    // next report as the reply to its own question.
    open(std::string("<script>") + sound::kSoundPageScript
        + "NaBridge.Corvel.callNative('reg', function (t) {"
          "  if (typeof t === 'object' && t.method == 'audioDataCallback') sound(t.data);"
          "});</script>");
    js("call('createEngine', '{}'); call('setAccessToken', '{\"roomId\":\"r1\",\"userId\":\"7\",\"token\":\"t\"}');"
       "call('initClassroom', '{}'); call('startClassroom', '{}');");
    // Asks the page for its record A as it stands now; the sound goes on arriving meanwhile.
    const auto blocks = [&] {
        js("r(A);");
        return sound::Blocks(next());
    };
    const auto reached = [&](const char* condition) {
        return waitFor(
            [&] {
                js(std::string("r({ done: ") + condition + " });");
                return next()["done"].toBool();
            },
            20000);
    };
    // At one block every 20 ms, 100 blocks take about two seconds.
    ASSERT_TRUE(reached("A.n.length >= 100"));
    sound::expectAllInOrder(blocks());
    EXPECT_EQ(logCount("ability sound blocks dropped"), 0);

    // One more than the blocks recorded so far, so the stall falls on a block still to come.
    js("A.stallAt = A.n.length + 1;");
    // Waits for the whole backlog and 40 blocks more, so that the record shows both what was kept
    // and how the sound went on afterwards.
    ASSERT_TRUE(
        reached(("A.stalled >= 0 && A.n.length >= A.stalled + " + std::to_string(sound::kBacklog + 40)).c_str()));
    sound::expectStallKeptTheBacklog(blocks());
    EXPECT_TRUE(waitFor([&] { return logCount("ability sound blocks dropped for a slow page: 1") >= 1; }));
}

TEST_F(AvAbilityPage, ALaterQuentaEntryTakesTheEvents)
{
    // Both entries are registered from the start, but the first part shows that registering with
    // Quenta does not yet take the events away.
    open("<script>var corvel = 0, quenta = 0;"
         "NaBridge.Corvel.callNative('reg', function (t) { var m = JSON.parse(t);"
         "  if (m.method === 'createEngineCallback') r(t);"
         "  if (m.method === 'classroomStateCallback' || m.method === 'appCmdCallback') corvel++; });"
         "NaBridge.Quenta.RegisterCallBack(function () { quenta++; });</script>");
    js("call('createEngine', '{}');");
    EXPECT_EQ(next()["method"].toString(), "createEngineCallback");
    // The command comes after the creation's answer, so the page is asked until its counter has
    // moved.
    ASSERT_TRUE(waitFor([&] {
        js("r({ corvel: corvel });");
        return next()["corvel"].toInt() == 1; // the app command after the engine's creation
    }));
    // info is a JSON text inside the JSON text, so its inner quotes are escaped once more by
    // JSON.stringify.
    js(R"(NaBridge.Quenta.CallNative('aiCourse/zov', JSON.stringify({ action: 1,
        info: '{"roomId":"r1","token":"x","userId":5}' }), function () {});)");
    // The Quenta call registered the SDK's callbacks a second time, which is what moves the events
    // over.
    ASSERT_TRUE(waitFor([&] { return journal().count("registerClassroomStateCallback [true]") == 2; }));
    ASSERT_TRUE(waitFor([&] {
        js("r({ quenta: quenta });");
        return next()["quenta"].toInt() >= 3;
    }));
    // Asked only after Quenta has had three events, so a counter still at 1 shows that none of
    // them went to both.
    js("r({ corvel: corvel });");
    EXPECT_EQ(next()["corvel"].toInt(), 1) << "the room's states and commands went to the Quenta page only";
}
