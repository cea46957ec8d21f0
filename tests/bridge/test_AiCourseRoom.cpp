/*
 * Takes a page through the life of an AI-course room: entering, signals in both directions,
 * devices, leaving, and the cases where something is refused or the SDK cannot be loaded. Each
 * test describes the SDK's behaviour in a scenario for open() and lets the page call the bridge
 * through js(). It then compares the page's answers and events, the analytics texts and the
 * journal of SDK calls. Most tests register the event function before entering, because without it
 * an entry is not answered and switches are only reported. The last fixture repeats the entry with
 * a helper copied into a folder of its own.
 */
#include "AiCourseFixture.h"
#include "AiCourseLesson.h"
#include "DemoChildren.h"
#include "value_def.h"

// Follows one room from entry to leaving, with the page, the journal and the analytics checked
// side by side. The steps build on each other: the message sent after leaving is what shows that
// the engine has been destroyed by then.
TEST_F(AiCourseRoom, APageEntersTalksWithTheTeacherAndLeavesWithOneDestroy)
{
    // A second success after the regular one. The answer function stays in place after its first
    // use, so "zov1" is answered twice.
    const QJsonObject extra
        = QJsonObject { { "after", "entered" }, { "callback", "state" }, { "cmd", "ENTER_ROOM_SUCCESS" } };
    open({ { "lesson", QJsonArray { "one", "two" } }, { "messages", QJsonArray { extra } } });
    js("register();" + enter());
    ASSERT_TRUE(waitAnswers("zov1", 2)) << titles_.last().toStdString();
    EXPECT_EQ(answers("zov1"), (QJsonArray { true, true })) << "two successes answer twice";

    // The event with msgtype 3 is waited for as the end of the exchange; the events compared below
    // are then read without further waiting.
    ASSERT_TRUE(waitFor([&] { return eventsWith("\"msgtype\":\"3\"").size() == 1; }, 20000))
        << titles_.last().toStdString();
    const QJsonObject online = eventsWith("\"msgid\":\"203\"").at(0).toObject();
    EXPECT_EQ(online["method"].toString(), "aiCourse/signal");
    EXPECT_EQ(online["action"].toInt(), 1);
    // The message is a JSON text, not an object, and is compared character by character, so the
    // order of its keys counts.
    EXPECT_EQ(online["message"].toString(),
        R"({"msg":{"msgtype":"2","role":"1","userid":"9001"},"msgid":"203","role":"1","userid":"9001"})");
    EXPECT_EQ(eventsWith("\"product\":2000").size(), 1) << "room information";
    EXPECT_EQ(eventsWith("\"text\":\"two\"").size(), 1) << "the lesson";
    ASSERT_TRUE(waitFor([&] { return calls("sendUserEnv") == 1; }));
    // The journal keeps the SDK's argument as a JSON text inside JSON, which is why its quotes
    // appear with backslashes here and in the searches below.
    EXPECT_TRUE(journal().filter("sendUserEnv").at(0).contains(R"(\"uid\":\"5\")"))
        << journal().filter("sendUserEnv").at(0).toStdString();

    // The page answers the teacher; the courseware service acknowledges it as action 3.
    js(R"(call('aiCourse/signal', {action: 1, message: '{"msgid":"208"}'}, 'signal1');)");
    ASSERT_TRUE(waitFor([&] { return eventsWith("srcmsgid").size() == 1; }, 20000));
    EXPECT_EQ(eventsWith("srcmsgid").at(0)["action"].toInt(), 3);
    // The bridge adds the "cmd" to the page's text on the way out: {"msgid":"208"} reaches the SDK
    // with SEND_MSG_BYPASS beside the msgid.
    EXPECT_TRUE(
        journal().contains(R"({"call":"sendSignalMsg","args":["{\"cmd\":\"SEND_MSG_BYPASS\",\"msgid\":\"208\"}"]})"));

    // A message queued after leaving reaches the SDK once leaving's task (with its own limit) has ended.
    js(R"(call('aiCourse/zov', {action: 0}, 'zov0'); call('aiCourse/signal', {action: 1, message: '{"after":1}'}, null);)");
    ASSERT_TRUE(waitFor([&] { return journal().filter("after").size() == 1; }, 20000));
    EXPECT_EQ(calls("destroyEngine"), 1);
    EXPECT_EQ(senders("nimbra_kestra").filter("core exit release now").size(), 0);
    EXPECT_TRUE(answers("zov0").isEmpty()) << "leaving is not answered";

    // Analytics never carry the token or the media line's id.
    ASSERT_TRUE(waitSender("aiCourse/zov", "enterRoom info:"));
    // The key stays in the report and only its value is emptied, so the text can still be
    // recognised as room information.
    const QString info = senders("aiCourse/zov").filter("enterRoom info:").at(0);
    EXPECT_TRUE(info.contains(R"("token":"")")) << info.toStdString();
    EXPECT_FALSE(info.contains("s3cret"));
    ASSERT_TRUE(waitSender("nimbra_kestra", "\"zov_appid\":\"\""));
    EXPECT_EQ(senders("nimbra_kestra").filter("zov_appid\":\"\"").size(), 1);
}

TEST_F(AiCourseRoom, FailuresAnswerFalseAndSignalsOfTheRoomReachThePageAsEvents)
{
    // The data is passed as raw text and not parsed here, so a scenario can also send something
    // broken, such as a single brace.
    const auto message = [](const char* cmd, const char* data, const char* callback = "signal") {
        return QJsonObject { { "after", "entered" }, { "callback", callback }, { "cmd", cmd }, { "data", data } };
    };
    // The status with "last" stands at the end on purpose: once it has reached the page, the
    // messages before it have been handled, and an event that is absent then was really held back.
    open({ { "teacher", false },
        { "messages",
            QJsonArray { message("USER_ROOM_ENTER", R"({"uid":"7","role":"2"})"),
                message("USER_ROOM_ENTER", R"({"uid":"8","role":2})"), message("USER_ROOM_KICKOFF", "{}"),
                message("BZDC_SERVER_ACK", R"({"msg":{"srcmsgid":"208","msgtype":"65"}})"),
                message("USER_ROOM_EVN", "{"), message("BZ_CLASSROOM_CMD_LINE_SWITCH", "L", "appcmd"),
                message("BZ_CLASSROOM_CMD_CORE_VENDOR", "V", "appcmd"),
                message("BZDC_STATUS", R"({"status":"last"})") } } });
    js("register();" + enter());
    ASSERT_TRUE(waitFor([&] { return eventsWith("last").size() == 1; }, 20000)) << titles_.last().toStdString();
    // A role given as text is carried over both inside "msg" and beside it. User 8 has the number
    // 2 as its role, which is not taken as text and becomes an empty string.
    EXPECT_EQ(eventsWith("\"userid\":\"7\"").at(0)["message"].toString(),
        R"({"msg":{"msgtype":"2","role":"2","userid":"7"},"msgid":"203","role":"2","userid":"7"})");
    EXPECT_TRUE(eventsWith("\"userid\":\"8\"").at(0)["message"].toString().contains(R"("role":"")"));
    // Being removed from the room gives this fixed text, spaces included, whatever data came with
    // the command.
    EXPECT_EQ(eventsWith("400").at(0)["message"].toString(), R"({ "msgid": "400" })");
    // An acknowledgement with msgtype 65 is kept from the page, although other acknowledgements
    // arrive there as action 3.
    EXPECT_TRUE(eventsWith("\"65\"").isEmpty());
    const QJsonObject line = eventsWith("\"data\":\"L\"").at(0).toObject();
    EXPECT_EQ(line["action"].toInt(), 4);
    // For a line switch the message is an object with the SDK's data inside, unlike the room
    // signals above, whose message is a text.
    EXPECT_EQ(line["message"].toObject(), (QJsonObject { { "signalStatus", 5 }, { "data", "L" } }));
    EXPECT_EQ(eventsWith("\"data\":\"V\"").at(0)["action"].toInt(), 100);
    EXPECT_EQ(calls("sendUserEnv"), 0) << "an unreadable environment request is not answered";
    ASSERT_TRUE(waitSender("nimbra_kestra", "onRemoteAppDataCallback: json parse failed: {"));

    // Refusals at once: bad room texts, unknown actions, non-object parameters and too few arguments.
    js(R"(call('aiCourse/zov', {action: 1, info: '[]'}, 'bad1'); call('aiCourse/zov', {action: 1, info: '{'}, 'bad2');
call('aiCourse/signal', {action: 7}, 'signal7'); call('aiCourse/zov', {action: 7, info: '{"token":"s3cret"}'}, 'zov7');
NaBridge.Quenta.CallNative('aiCourse/signal', '[1]', cb('array'));
NaBridge.Quenta.CallNative('aiCourse/zov', '{"action":0}', undefined);
call('aiCourse/zov', {action: 8, info: {token: 's3cret', room: {token: 's3cret', list: [{token: 's3cret'}]}}}, 'zov8');
try { S.twoArgs = String(NaBridge.Quenta.CallNative('aiCourse/zov', '{}')); } catch (e) { S.thrown = e.message; }
call('aiCourse/signal', {action: 1, message: '{"cmd":"x","n":5}'}, null);
mark('done');)");
    // The mark is the last call of the script, so the calls before it have all been made when its
    // answer arrives.
    ASSERT_TRUE(waitAnswers("mark", 1));
    EXPECT_EQ(answers("bad1"), QJsonArray { false });
    EXPECT_EQ(answers("bad2"), QJsonArray { false });
    EXPECT_EQ(answers("signal7"), QJsonArray { false });
    EXPECT_TRUE(answers("zov7").isEmpty());
    EXPECT_TRUE(answers("array").isEmpty());
    EXPECT_EQ(state()["thrown"].toString(), "") << "refused without throwing into the page";
    // With only two arguments the call returns undefined; "thrown" above stays unset and therefore
    // reads as an empty string.
    EXPECT_EQ(state()["twoArgs"].toString(), "undefined");
    ASSERT_TRUE(waitFor([&] { return calls("sendSignalMsg") == 1; }));
    EXPECT_TRUE(journal().contains(R"({"call":"sendSignalMsg","args":["{\"cmd\":\"SEND_MSG_BYPASS\",\"n\":5}"]})"))
        << "a null callback is accepted";
    ASSERT_TRUE(waitSender("aiCourse/zov", "action unknown: "));
    // Here the room information is a JSON text within JSON. It is parsed, its token emptied and
    // the result written back as text, so the inner quotes keep their backslashes.
    EXPECT_EQ(senders("aiCourse/zov").filter("action unknown: ").at(0).toStdString(),
        R"(action unknown: {"action":7,"info":"{\"token\":\"\"}"})");
    ASSERT_TRUE(waitSender("aiCourse/zov", "action unknown: {\"action\":8"));
    // The same for real objects at each depth: the token is emptied at the top, in the nested room
    // and in an element of its list.
    EXPECT_EQ(senders("aiCourse/zov").filter("action unknown: {\"action\":8").at(0).toStdString(),
        R"(action unknown: {"action":8,"info":{"room":{"list":[{"token":""}],"token":""},"token":""}})");
    EXPECT_TRUE(senders("aiCourse/zov").filter("s3cret").isEmpty());
    ASSERT_TRUE(waitSender("aiCourse/signal", "json dic null"));
    ASSERT_TRUE(waitSender("CallNativeError", "CallNative args at least 3"));
    ASSERT_TRUE(waitSender("CallNativeError", "callback is not function or null -> error"));
    // The leave was given undefined as its callback and was refused before any action was taken. A
    // null callback is accepted, as the signal above shows.
    EXPECT_EQ(calls("exitClassroom"), 0) << "the refused leave did nothing";
}

TEST_F(AiCourseRoom, DevicesAnswerThePageAndWithoutARegisteredPageSwitchesAreReported)
{
    const QJsonObject lineSwitch { { "after", "entered" }, { "callback", "appcmd" },
        { "cmd", "BZ_CLASSROOM_CMD_LINE_SWITCH" }, { "data", "L" } };
    // The line switch comes right after the first entry, while no event function is registered
    // yet, which is the case that the report below describes.
    open({ { "teacher", false }, { "messages", QJsonArray { lineSwitch } } });
    // Entering without an event function: answers filed per action still arrive, switches find no context.
    js(enter());
    ASSERT_TRUE(waitSender("nimbra_kestra", "switch_line_context_enter_fail"));
    EXPECT_TRUE(answers("zov1").isEmpty()) << "no context registered, so nobody is answered";

    // Registering and entering again gives the page its context. The three other calls follow in
    // the same script, so they run with that context in place.
    js("register();" + enter()
        + R"(call('aiCourse/device', {action: 0}, 'dev0'); call('aiCourse/device', {action: 1, deviceId: ''}, 'dev1');
call('aiCourse/zov', {action: 2, enableAudio: 0, enableVideo: 1, streamId: 's9'}, 'zov2');)");
    ASSERT_TRUE(waitAnswers("dev0", 1));
    ASSERT_TRUE(waitAnswers("dev1", 1));
    ASSERT_TRUE(waitAnswers("zov2", 1));
    const QString list = answers("dev0").at(0).toString();
    EXPECT_TRUE(list.startsWith("{\"camera\":[{\"deviceindex\":\"0\",")) << list.toStdString();
    EXPECT_FALSE(list.contains("\": ") || list.contains(", ")) << "compact";
    EXPECT_EQ(answers("dev0").size(), 1) << "the microphone list answers nothing";
    // An empty deviceId is accepted and handed on unchanged as an empty "deviceindex", as the
    // journal entry below shows.
    EXPECT_EQ(answers("dev1"), QJsonArray { true });
    EXPECT_TRUE(journal().contains(R"({"call":"cameraCtrl","args":["{\"action\":\"devicectrl\",\"deviceindex\":\"\",)"
                                   R"(\"devicestatus\":true,\"framerate\":15,\"preview\":true,\"remote\":false}"]})"));
    // Switching a remote stream is answered with an object that names the stream again, not with a
    // plain true.
    const QJsonObject remote = answers("zov2").at(0).toObject();
    EXPECT_EQ(remote["streamId"].toString(), "s9");
    EXPECT_TRUE(remote.contains("error") && remote.contains("muteType"));
    // Two device lists come back from the SDK, yet the page got one answer: only one of them is
    // meant for "dev0".
    ASSERT_TRUE(waitSender("nimbra_kestra", "onCameraCtrlResponseCallback: {\"type\":\"CAPTURE_DEVICE_LIST\"", 2));
    EXPECT_EQ(
        senders("nimbra_kestra").filter("onCameraCtrlResponseCallback: {\"type\":\"CAPTURE_DEVICE_LIST\"").size(), 2);
}

// The demo school's lesson: enters with the room information written into the page, answers each of the
// teacher's lines through the signalling path and leaves when the teacher has gone.
TEST_F(AiCourseRoom, TheDemoLessonAnswersTheTeacherAndLeavesWhenTheLessonEnds)
{
    const DemoChildren children;
    AiCourseLesson lesson(children);
    // Cuts the token out of the page's text. The searched key with its quotes and colon is 9
    // characters long, so for "token":"abc" at position 0 the value starts at 9, the closing quote
    // is found at 12 and three characters are taken. The page must contain the key.
    const auto tokenOf = [](const std::string& page) {
        const size_t at = page.find("\"token\":\"") + 9;
        return page.substr(at, page.find('"', at) - at);
    };
    // Kept in a variable because each call of html() makes a new token. The page opened below has
    // to be this one for the comparison with setAccessToken to hold.
    const std::string html = lesson.html();
    const std::string token = tokenOf(html);
    EXPECT_EQ(token.size(), 32u);
    EXPECT_NE(tokenOf(lesson.html()), token) << "a fresh token each time";

    // Lines far enough apart that each answer is acknowledged before the teacher leaves.
    open({ { "lesson", QJsonArray { "one", "two", "three" } }, { "lessonMs", 60 } }, html);
    // The title says "room left" here and "replies 3 of 3" next: each of the three lines must have
    // been acknowledged.
    ASSERT_TRUE(waitFor([&] { return titles_.last().contains("房间 已离开"); }, 20000)) << titles_.last().toStdString();
    ASSERT_TRUE(waitFor([&] { return titles_.last().contains("回复 3/3"); }, 20000)) << titles_.last().toStdString();
    // Searches all titles so far, because camera and microphone are on only during the lesson and
    // the newest title no longer shows it.
    EXPECT_FALSE(titles_.filter("摄像头 2 个 · 摄像头开 · 麦克风开").isEmpty()) << "both were on in the lesson";
    // Camera and microphone go off with the room, and the page says so.
    EXPECT_TRUE(waitFor([&] { return titles_.last().contains("摄像头 2 个 · 摄像头关 · 麦克风关"); }, 20000))
        << titles_.last().toStdString();
    // Shows that a device was really switched off in the SDK and not just in the page's own
    // display.
    EXPECT_FALSE(journal().filter("devicestatus\\\":false").isEmpty()) << journal().join("\n").toStdString();
    EXPECT_TRUE(titles_.last().contains("老师消息 3")) << titles_.last().toStdString();
    EXPECT_FALSE(titles_.filter("在线 9001").isEmpty()) << "the teacher was shown online";
    EXPECT_TRUE(journal().filter("setAccessToken").at(0).contains(QString::fromStdString(token)));
    // The page's reply, "received: two", must reach the SDK once; a repeated reply would give a
    // second entry.
    EXPECT_EQ(journal().filter("收到: two").size(), 1) << journal().join("\n").toStdString();
    ASSERT_TRUE(waitFor([&] { return calls("destroyEngine") == 1; }, 20000));
}

// The lesson's way back: in the middle of the lesson the page leaves the room, switches camera and microphone off
// and opens the start page.
TEST_F(AiCourseRoom, TheDemoLessonsWayBackLeavesTheRoomAndOpensTheStartPage)
{
    const DemoChildren children;
    AiCourseLesson lesson(children);
    // The teacher would stay for a minute, so the room can only be left because of back().
    open({ { "lesson", QJsonArray { "one", "two", "three" } }, { "lessonMs", 60000 } }, lesson.html());
    // Both texts have to stand in the same title, so the way back is taken only after the room is
    // entered and the devices are on.
    ASSERT_TRUE(waitFor(
        [&] { return titles_.last().contains("房间 已进入") && titles_.last().contains("摄像头开 · 麦克风开"); },
        20000))
        << titles_.last().toStdString();
    js("back();");
    // Opening the start page arrives as a request for a new tab.
    CefRefPtr<CefProcessMessage> home = take(MSG_NEW_TAB);
    ASSERT_TRUE(home);
    EXPECT_TRUE(waitFor([&] { return titles_.last().contains("房间 已离开 | 在线"); }, 20000));
    EXPECT_TRUE(waitFor([&] { return titles_.last().contains("摄像头关 · 麦克风关"); }, 20000))
        << titles_.last().toStdString();
    // Leaving must reach the SDK exactly once, although the page also switches its devices off and
    // opens another page at the same time.
    EXPECT_TRUE(waitFor([&] { return calls("exitClassroom") == 1; }, 20000)) << journal().join("\n").toStdString();
}

TEST_F(AiCourseRoom, AFailureStateAnswersFalseAndTheReleaseOfThePageLeavesTheRoom)
{
    // The SDK reports this state where a success would otherwise come, and the entry is then
    // answered false.
    open({ { "failState", "BZ_CLASSROOM_STATE_SIGNAL_ERROR" } });
    js("register();" + enter());
    ASSERT_TRUE(waitAnswers("zov1", 1)) << titles_.last().toStdString();
    EXPECT_EQ(answers("zov1"), QJsonArray { false });

    // A page elsewhere releases the registered context: the room is left and nobody is answered any more.
    channel_->loadUrl(1, trustedPage("/elsewhere", "<title>elsewhere</title>"));
    // The page does not leave the room itself here. Giving up its registered context on navigation
    // does it, and the report tells this case from a normal leave.
    ASSERT_TRUE(waitSender("QUENTA_Release", "Reset Bridge and ExitClassRoom"));
    ASSERT_TRUE(waitFor([&] { return calls("exitClassroom") == 1; }, 20000));
}

// The helper run from a copy of the application folder whose Frameworks/ lacks the SDK or holds the variant
// without "setFaceEngineMode".
class AiCourseSdkFolder : public AiCourseRoom
{
protected:
    // The folder has to be complete before a test calls open(), because the helper is started
    // there from the path kept in helperDir_.
    void SetUp() override
    {
        AiCourseRoom::SetUp();
        frameworks_ = appRoot_.path() + "/LumoVenxo.app/Contents/Frameworks";
        helperDir_ = frameworks_ + "/LumoVenxo Helper.app/Contents/MacOS";
        // QFile::copy() creates no folders, so the whole path must exist first.
        ASSERT_TRUE(QDir().mkpath(helperDir_));
        ASSERT_TRUE(QFile::copy(QStringLiteral(LUMO_HELPER_PROGRAM), helperDir_ + "/LumoVenxo Helper"));
    }
    // Makes the fixture start the copied helper, so that the SDK is looked for in this folder's
    // Frameworks and not in the built application's.
    QString rendererProgram() const override { return helperDir_ + "/LumoVenxo Helper"; }
    QString extensionDirectory() const override { return helperDir_; }

    // Each test has its own folder, which is deleted together with the fixture; no test sees the
    // framework that another one has put there.
    QTemporaryDir appRoot_;
    QString frameworks_;
    QString helperDir_;
};

// Without the SDK the calls are still accepted, so the page is told nothing at all; the log is the
// only place where the failure shows.
TEST_F(AiCourseSdkFolder, WithoutTheSdkEveryCallLogsTheLoadErrorAndThePageGetsNoAnswer)
{
    open({});
    js("register();" + enter() + "call('aiCourse/signal', {action: 1, message: '{}'}, 'signal1'); mark('done');");
    // The mark is answered without the SDK and proves that the script ran to its end.
    ASSERT_TRUE(waitAnswers("mark", 1));
    // Creation, twelve registrations, the face mode, the configuration, the token, the entry and the message.
    ASSERT_TRUE(waitFor([&] { return logCount("Load nimbra framework err= 2") >= 18; }, 20000))
        << logCount("Load nimbra framework err= 2");
    EXPECT_TRUE(answers("zov1").isEmpty());
    EXPECT_TRUE(answers("signal1").isEmpty()) << "accepted, so not answered false";
}

TEST_F(AiCourseSdkFolder, TheSdkWithoutTheFaceModeStillEntersTheRoom)
{
    const QString framework = frameworks_ + "/nimbrasdk_mac_framework.framework/Versions/A";
    ASSERT_TRUE(QDir().mkpath(framework));
    // A link is enough for the loader, so the library stays where it was built. The folder and
    // file names must be exactly those that the helper looks for.
    ASSERT_TRUE(QFile::link(QStringLiteral(LUMO_NIMBRA_WITHOUT_FACE_MODE), framework + "/nimbrasdk_mac_framework"));
    open({ { "teacher", false } });
    js("register();" + enter());
    ASSERT_TRUE(waitAnswers("zov1", 1)) << titles_.last().toStdString();
    EXPECT_EQ(answers("zov1"), QJsonArray { true });
    // The missing function is passed over and the entry goes on. The last check shows that this
    // does not count as a failure to load the SDK.
    EXPECT_EQ(calls("setFaceEngineMode"), 0);
    EXPECT_EQ(calls("createEngine"), 1);
    EXPECT_EQ(logCount("Load nimbra framework err="), 0);
}
