/*
 * Drives NimbraKestra with the SDK loaded in the test process and checks what comes out: the calls
 * in the SDK's journal file and the text on stderr. Room calls hand their work to a loop, so a
 * test first waits, with drainLoop for queued work or journalUntil for a given call, and then
 * reads the journal. A scenario file steers the SDK and has to be written before the engine is
 * created. The SDK and the loops outlive a single test, so the fixture makes new files and quiets
 * the SDK between tests.
 */
#include "EventLoop.h"
#include "NimbraKestra.h"
#include "NimbraProxy.h"
#include "SensorsAnalytics.h"
#include "util/Config.h"

#include "include/cef_parser.h"

#include <cjson/cJSON.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char kRegistrations[][40]
    = { "registerClassroomStateCallback", "registerCameraCtrlResponseCallback", "registerMicCtrlResponseCallback",
          "registerSpeakerCtrlResponseCallback", "registerAppCmdCallback", "registerSignalStateCallback",
          "registerSignalMsgCallback", "registerRemoteVideoDataCallback", "registerPreviewVideoDataCallback",
          "registerPreviewsPreProcessCallback", "registerRemoteAudioDataCallback", "registerLogCallback" };

// Both flags are set inside SDK callbacks and polled by the test's thread, so they have to be
// atomic.
std::atomic<bool> g_exitEnded { false };
std::atomic<bool> g_sdkQuiet { false };

// Reacts to the last exit state alone; earlier ones leave the flag as it is. The text is compared,
// not the pointer, and it must not be null.
void onExitStates(NimbraText state)
{
    if (std::string(reinterpret_cast<const char*>(state)) == "BZ_CLASSROOM_STATE_RELEASE_AV_END")
        g_exitEnded = true;
}

// The arguments are ignored, so whatever signal message comes first counts as the answer. TearDown
// clears the flag just before it registers this.
void onQuietMarker(NimbraText, int, NimbraText)
{
    g_sdkQuiet = true;
}

// The room on the real SDK in this process, without a renderer: what reaches the SDK (its journal) and the
// analytics reports (written to the console while "debug" is on).
class NimbraKestraTest : public ::testing::Test
{
protected:
    // The process id keeps test processes running side by side out of each other's directory.
    // Tests in one process share the path, which is why TearDown has to remove it.
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("nimbra-kestra-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        ::setenv("LUMO_NIMBRA_JOURNAL", (dir_ / "journal").c_str(), 1);
        // The unnamed stream closes at the end of the statement, so the scenario is complete on
        // disk before anything reads it.
        std::ofstream(dir_ / "scenario") << R"({"stepMs":0,"enterMs":1})";
        ::setenv("LUMO_NIMBRA_SCENARIO", (dir_ / "scenario").c_str(), 1);
        ::setenv("LUMO_RESOURCES_DIR", dir_.c_str(), 1);
        // reloadConfig gets no path, so this has to follow the setting of the resources directory.
        writeConfig(R"({"debug": true})");
        NimbraProxy::setFrameworkPath(LUMO_NIMBRA_FRAMEWORK);
        // A generous limit, so that the SDK's exit state normally comes first. Tests that want the
        // limit to run out set a much smaller one.
        NimbraKestra::setExitWait(200, 10);
    }
    void TearDown() override
    {
        // The SDK's thread must not run our callbacks while the process ends: drop its pending work and stop
        // its callbacks.
        NimbraProxy* sdk = NimbraProxy::getInstance();
        if (sdk->getFunc("destroyEngine")) {
            // The callbacks go before destroyEngine, because an SDK may report a state from inside
            // that call, as one scenario below does.
            sdk->registerClassroomStateCallback(nullptr);
            sdk->registerSignalMsgCallback(nullptr);
            sdk->registerAppCmdCallback(nullptr);
            sdk->registerCameraCtrlResponseCallback(nullptr);
            sdk->registerMicCtrlResponseCallback(nullptr);
            sdk->registerSpeakerCtrlResponseCallback(nullptr);
            sdk->registerLogCallback(nullptr);
            sdk->destroyEngine();
            // A callback the SDK's thread had already started still runs: the SDK's answer to a message comes
            // after it on that thread.
            g_sdkQuiet = false;
            sdk->registerSignalMsgCallback(onQuietMarker);
            sdk->sendSignalMsg(R"({"msgid":"208"})");
            // Waits about 4 seconds at most. The check after it is an EXPECT, so the rest of the
            // clean-up still runs when no answer comes.
            for (int i = 0; i < 4000 && !g_sdkQuiet; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            EXPECT_TRUE(g_sdkQuiet) << "the SDK's thread never answered";
            sdk->registerSignalMsgCallback(nullptr);
        }
        // Let the analytics loop finish what the reports queued, as the helper does before it ends.
        std::atomic<bool> drained { false };
        sensors_analytics::getLoop()->Post([&drained] { drained = true; }, pelto::SEQUENTIAL);
        for (int i = 0; i < 2000 && !drained; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ::unsetenv("LUMO_RESOURCES_DIR");
        // Comes last, when the SDK and the analytics loop have had their chance to finish with the
        // files in it.
        fs::remove_all(dir_);
    }
    // The text replaces the whole file, so a test that writes only "zov_test_env" no longer has
    // "debug" set. The reload makes the new values count at once.
    void writeConfig(const std::string& text)
    {
        std::ofstream(dir_ / "config.json") << text;
        util::reloadConfig();
    }

    // Reads the file anew at each call. A journal that does not exist yet gives an empty list,
    // which the check for refused texts relies on.
    std::vector<std::string> journal() const
    {
        std::ifstream in(dir_ / "journal");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // Waits until the journal has a line starting with {"call":"<call>" (the nth one); the journal then.
    std::vector<std::string> journalUntil(const std::string& call, int nth = 1)
    {
        // The closing quote belongs to the prefix, so a call whose name merely begins with the
        // wanted one is not counted.
        const std::string start = R"({"call":")" + call + "\"";
        for (int i = 0; i < 4000; ++i) {
            std::vector<std::string> lines = journal();
            int seen = 0;
            // rfind from position 0 can match only at the start of the line, and its result adds 0
            // or 1.
            for (const std::string& line : lines)
                seen += line.rfind(start, 0) == 0;
            // Returns the same snapshot that was counted. It may already hold later lines, so
            // callers should not expect the match to be the last one.
            if (seen >= nth)
                return lines;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Marks the test as failed but does not end it. The caller gets whatever is there and must
        // check the size before it uses an index.
        ADD_FAILURE() << "no " << call << " in the journal";
        return journal();
    }
    // Waits for everything queued on "nimbra_loop" so far.
    static void drainLoop()
    {
        // The marker runs after the tasks queued before it, as long as the loop keeps their order;
        // work that those tasks queue later is not covered. The limit is 4000 rounds of 5 ms,
        // about 20 seconds. A failed ASSERT leaves only this function, so the calling test goes
        // on.
        std::atomic<bool> done { false };
        NimbraKestra::PostNimbLoop([&done] { done = true; });
        for (int i = 0; i < 4000 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(done);
    }
    // Works on a snapshot and does not wait, so the caller must drain the loop or wait for the
    // journal first.
    static int count(const std::vector<std::string>& lines, const std::string& call)
    {
        int n = 0;
        for (const std::string& line : lines)
            n += line.rfind(R"({"call":")" + call + "\"", 0) == 0;
        return n;
    }

    fs::path dir_;
};

// The first argument of a journal line, parsed as the JSON text it holds.
cJSON* firstTextArgument(const std::string& line)
{
    // cJSON's lookups accept null, so a line that does not parse, or one without a text argument,
    // ends as nullptr instead of a crash. The caller owns the result and must delete it.
    cJSON* root = cJSON_Parse(line.c_str());
    cJSON* argument = cJSON_GetArrayItem(cJSON_GetObjectItem(root, "args"), 0);
    cJSON* parsed = cJSON_IsString(argument) ? cJSON_Parse(argument->valuestring) : nullptr;
    // Only now, because valuestring belongs to this tree and the second parse reads it.
    cJSON_Delete(root);
    return parsed;
}

// Gives texts without their quotes and other values as compact JSON, so the number 5 and the text
// "5" both come back as 5 and the checks do not tell them apart. "<absent>" keeps a missing member
// apart from an empty one.
std::string member(cJSON* object, const char* name)
{
    cJSON* item = cJSON_GetObjectItem(object, name);
    if (!item)
        return "<absent>";
    if (cJSON_IsString(item))
        return item->valuestring;
    // The printed text is allocated by cJSON, so it is copied first and then released with cJSON's
    // own function.
    char* printed = cJSON_PrintUnformatted(item);
    std::string out = printed;
    cJSON_free(printed);
    return out;
}

// Builds the host configuration directly, without a room or an engine. The text must hold an
// object, since the parsed value is used unchecked; trailing commas are accepted, and one case
// below has one.
std::string config(const std::string& info)
{
    CefRefPtr<CefValue> value = CefParseJSON(info, JSON_PARSER_ALLOW_TRAILING_COMMAS);
    return NimbraKestra::buildHostConfig(value->GetDictionary(), false);
}

} // namespace

TEST_F(NimbraKestraTest, EnterRoomRefusesNonObjectsAndConfiguresTheSdkInOrder)
{
    // "[]" is valid JSON but no object and gives -3, while "{" does not parse at all and gives -2.
    EXPECT_EQ(NimbraKestra::enterRoom("[]"), -3);
    EXPECT_EQ(NimbraKestra::enterRoom("{"), -2);
    // Without this, an empty journal could just mean that a queued call had not run yet.
    drainLoop();
    EXPECT_TRUE(journal().empty()) << "nothing queued for a refused text";

    ::testing::internal::CaptureStderr();
    EXPECT_EQ(NimbraKestra::enterRoom("{}"), 0);
    // initClassroom is the last of the calls checked here, so once it is in the journal the lines
    // before it are there too.
    const std::vector<std::string> lines = journalUntil("initClassroom");
    const std::string out = ::testing::internal::GetCapturedStderr();

    // One createEngine, 12 registrations, the face engine mode, the host configuration, the access
    // token and initClassroom make 17. The ASSERT protects the fixed indexes below.
    ASSERT_GE(lines.size(), 17u);
    EXPECT_EQ(lines[0], R"({"call":"createEngine","args":[2,1]})");
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(lines[1 + i], std::string(R"({"call":")") + kRegistrations[i] + R"(","args":[true]})");
    EXPECT_EQ(lines[13], R"({"call":"setFaceEngineMode","args":[0]})");
    EXPECT_EQ(lines[15], R"({"call":"setAccessToken","args":["{}"]})");
    EXPECT_EQ(lines[16], R"({"call":"initClassroom","args":[""]})");

    cJSON* host = firstTextArgument(lines[14]);
    ASSERT_TRUE(host) << lines[14];
    // What an empty room information leads to. The last two members must be missing, not empty:
    // they appear only with the test line switched on.
    const std::pair<const char*, std::string> expected[] = { { "apn", "BRENZO" }, { "app", "student-macos" },
        { "os", "macos" }, { "appid", "" }, { "userId", "0" }, { "userName", "0" }, { "role", "2" }, { "host", "" },
        { "tobrinHost", "" }, { "roomId", "" }, { "clientId", "" }, { "secret", "0" }, { "workmode", "4" },
        { "zov_appid", LUMO_KB_ONLINE_APP_ID }, { "zov_line", "<absent>" }, { "zov_env", "<absent>" } };
    for (const auto& [name, value] : expected)
        EXPECT_EQ(member(host, name), value) << name;
    // The comparison above uses the same macro on both sides of the build, so it would not notice
    // an id of the wrong length.
    EXPECT_EQ(std::string(LUMO_KB_ONLINE_APP_ID).size(), 33u);
    cJSON_Delete(host);

    // The analytics copy of the configuration carries no application id.
    EXPECT_NE(out.find(R"("zov_appid":"")"), std::string::npos) << out;
    EXPECT_EQ(out.find(LUMO_KB_ONLINE_APP_ID), std::string::npos);
}

TEST_F(NimbraKestraTest, TheRoomInformationDecidesRoleUserHostAndTheTestLine)
{
    // A role may be a whole number or a text: "3" gives 3, "x" gives 0, and 3.5 falls back to the
    // default 2. A user id counts only as a number, so "12" leaves 0 while 12 also becomes the
    // user name. "host" wins over "veskoDomain", which is used when "host" is missing.
    const struct
    {
        const char* info;
        const char* name;
        std::string value;
    } cases[] = {
        { R"({"role":"3"})", "role", "3" },
        { R"({"role":"x"})", "role", "0" },
        { R"({"role":3.5})", "role", "2" },
        { R"({"role":4})", "role", "4" },
        { R"({"userId":"12"})", "userId", "0" },
        { R"({"userId":"12"})", "userName", "0" },
        { R"({"userId":12})", "userName", "12" },
        { R"({"host":"h","veskoDomain":"v"})", "host", "h" },
        { R"({"veskoDomain":"v"})", "host", "v" },
        { R"({"appId":"a","roomId":"r","clientId":"c","tobrinHost":"t",})", "tobrinHost", "t" },
    };
    for (const auto& c : cases) {
        cJSON* parsed = cJSON_Parse(config(c.info).c_str());
        EXPECT_EQ(member(parsed, c.name), c.value) << c.info;
        cJSON_Delete(parsed);
    }

    writeConfig(R"({"zov_test_env": true})");
    cJSON* test = cJSON_Parse(config("{}").c_str());
    EXPECT_EQ(member(test, "zov_line"), "1");
    EXPECT_EQ(member(test, "zov_env"), "3");
    EXPECT_EQ(member(test, "zov_appid"), LUMO_KB_TEST_APP_ID);
    // If both ids were equal, the check above could not show that the switch changes anything.
    EXPECT_NE(std::string(LUMO_KB_TEST_APP_ID), LUMO_KB_ONLINE_APP_ID);
    cJSON_Delete(test);
}

TEST_F(NimbraKestraTest, LeavingDestroysTheEngineOnceThroughTheExitState)
{
    // No engine yet: the wait ends at once and nothing is destroyed. The SDK still sends its exit states; they
    // must have passed before the room below, or its engine would go by them.
    g_exitEnded = false;
    // Registered directly at the SDK, since no room has set up its own callback yet. The enterRoom
    // below replaces it.
    NimbraProxy::getInstance()->registerClassroomStateCallback(onExitStates);
    NimbraKestra::leaveRoom();
    drainLoop();
    EXPECT_EQ(count(journal(), "destroyEngine"), 0);
    for (int i = 0; i < 4000 && !g_exitEnded; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(g_exitEnded);

    // The exit state destroys the engine; leaving's own limit then finds nothing to do.
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(NimbraKestra::enterRoom(R"({"roomId":"r","token":"t","userId":5})"), 0);
    // Leaving starts only after the SDK was told to initialise the classroom, so the exit state
    // meets an existing engine.
    journalUntil("initClassroom");
    NimbraKestra::leaveRoom();
    drainLoop();
    EXPECT_FALSE(NimbraKestra::isCoreInitialised());
    EXPECT_EQ(count(journal(), "destroyEngine"), 1);
    const std::string out = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(
        out.find("nimbra_kestra onClassroomStateCallback: BZ_CLASSROOM_STATE_EXITROOM_SUCCESS"), std::string::npos);
    // This text belongs to the path where the limit runs out. Its absence shows that the exit
    // state, not the limit, destroyed the engine.
    EXPECT_EQ(out.find("core exit release now"), std::string::npos);
}

TEST_F(NimbraKestraTest, WithoutAnExitStateLeavingDestroysTheEngineAfterItsLimitAndALateStateAddsNothing)
{
    // Replaces SetUp's scenario before enterRoom creates the engine. With "exitState" false, only
    // the limit can end the wait.
    std::ofstream(dir_ / "scenario") << R"({"stepMs":0,"exitState":false})";
    NimbraKestra::setExitWait(5, 2);
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(NimbraKestra::enterRoom(R"({"roomId":"r","token":"t"})"), 0);
    NimbraKestra::leaveRoom();
    drainLoop();
    EXPECT_EQ(count(journal(), "destroyEngine"), 1);
    // Plays the late state by calling the handler on this thread. The engine is gone by then, so
    // the count must stay at 1, yet the state is still reported.
    onClassroomStateCallback(reinterpret_cast<NimbraText>("BZ_CLASSROOM_STATE_EXITROOM_SUCCESS"));
    EXPECT_EQ(count(journal(), "destroyEngine"), 1);
    const std::string out = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("nimbra_kestra core exit release now"), std::string::npos) << out;
    EXPECT_NE(out.find("onClassroomStateCallback: BZ_CLASSROOM_STATE_EXITROOM_SUCCESS"), std::string::npos);
}

TEST_F(NimbraKestraTest, AnExitStateSentFromInsideDestroyEngineOnAnotherThreadDoesNotHangTheLeaving)
{
    // An SDK that reports its exit state from inside destroyEngine, on a thread that the call waits for.
    std::ofstream(dir_ / "scenario") << R"({"stepMs":0,"exitState":false,"messages":[{"after":"destroyEngine",
        "callback":"state","cmd":"BZ_CLASSROOM_STATE_EXITROOM_SUCCESS","waited":true}]})";
    NimbraKestra::setExitWait(5, 2);
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(NimbraKestra::enterRoom(R"({"roomId":"r","token":"t"})"), 0);
    NimbraKestra::leaveRoom();
    // If the handler and the leaving waited for each other, the marker would never run and
    // drainLoop would fail after its 20 seconds.
    drainLoop();
    const std::string out = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(NimbraKestra::isCoreInitialised());
    EXPECT_EQ(count(journal(), "destroyEngine"), 1);
    EXPECT_NE(out.find("nimbra_kestra core exit release now"), std::string::npos) << out;
    EXPECT_NE(out.find("onClassroomStateCallback: BZ_CLASSROOM_STATE_EXITROOM_SUCCESS"), std::string::npos) << out;

    // The next room is created and left the same way.
    ASSERT_EQ(NimbraKestra::enterRoom(R"({"roomId":"r","token":"t"})"), 0);
    NimbraKestra::leaveRoom();
    drainLoop();
    EXPECT_FALSE(NimbraKestra::isCoreInitialised());
    // The journal continues within a test, so 2 means one destruction for each of the two rooms.
    EXPECT_EQ(count(journal(), "destroyEngine"), 2);
}

TEST_F(NimbraKestraTest, CommandsReachTheSdkAsCompactJsonFromTheLoop)
{
    // No room is entered first, so these commands must reach the SDK without one. The "cmd" value
    // is replaced on the way, and the other members stay.
    NimbraKestra::sendXLCommand(R"({"cmd":"x","n":5})");
    NimbraKestra::enableCamera(true, "");
    NimbraKestra::enableCamera(false, "cam-2");
    NimbraKestra::fetchCameraMicList();
    NimbraKestra::enableMic(true, "mic-1");
    NimbraKestra::muteAudioForUserId(true, "s1");
    NimbraKestra::muteVideoForUserId(false, "s2");
    ::testing::internal::CaptureStderr();
    // An array is refused with a log line. The full comparison below would show it if it reached
    // the SDK all the same.
    NimbraKestra::sendXLCommand("[1]");
    drainLoop();
    const std::string out = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("nimbra_kestra sendXLCommand json error: [1]"), std::string::npos) << out;

    const std::vector<std::string> lines = journal();
    // Texts are compared as they stand, so the members must come sorted by name and without
    // spaces. Muting sound goes to micCtrl with muteType 0, muting video to cameraCtrl with
    // muteType 1.
    const std::vector<std::string> expected {
        R"({"call":"sendSignalMsg","args":["{\"cmd\":\"SEND_MSG_BYPASS\",\"n\":5}"]})",
        R"({"call":"cameraCtrl","args":["{\"action\":\"devicectrl\",\"deviceindex\":\"\",\"devicestatus\":true,)"
        R"(\"framerate\":15,\"preview\":true,\"remote\":false}"]})",
        R"({"call":"cameraCtrl","args":["{\"action\":\"devicectrl\",\"deviceindex\":\"cam-2\",)"
        R"(\"devicestatus\":false,\"framerate\":15,\"preview\":true,\"remote\":false}"]})",
        R"({"call":"cameraCtrl","args":["{\"action\":\"devicelist\"}"]})",
        R"({"call":"micCtrl","args":["{\"action\":\"devicectrl\",\"deviceindex\":\"mic-1\",\"devicestatus\":true,)"
        R"(\"preview\":true}"]})",
        R"({"call":"micCtrl","args":["{\"action\":\"remoteCtrl\",\"mute\":true,\"muteType\":0,\"streamId\":\"s1\"}"]})",
        R"({"call":"cameraCtrl","args":["{\"action\":\"remoteCtrl\",\"mute\":false,\"muteType\":1,)"
        R"(\"streamId\":\"s2\"}"]})",
    };
    EXPECT_EQ(lines, expected);
}

TEST_F(NimbraKestraTest, TheEnvironmentAnswerNamesOurApplicationAndTheAskingUser)
{
    NimbraKestra::sendEnv("7");
    const std::vector<std::string> lines = journalUntil("sendUserEnv");
    // The last line is the wanted one because this test makes no other call to the SDK.
    cJSON* env = firstTextArgument(lines.back());
    ASSERT_TRUE(env);
    EXPECT_EQ(member(env, "cmd"), "SEND_CLIENTS");
    EXPECT_EQ(member(env, "msgtype"), "ES");
    EXPECT_EQ(member(env, "uid"), "7");
    EXPECT_EQ(member(env, "msgl"),
        R"x(["LumoVenxo AI Demo(com.brenzo.lumovenxo.aidemo) 1.0","设备型号: iPad Pro 10.5 (A1701); 系统版本: 12.1.1",)x"
        R"x("null","Built-in Microphone","FaceTime HD","null"])x");
    // The x in the delimiter is needed: the device text ends in a bracket followed by a quote,
    // which would close a plain raw string.
    EXPECT_EQ(member(env, "msgdetail"),
        R"x({"appname":"LumoVenxo AI Demo","appversion":"1.0","buildversion":"1.0",)x"
        R"x("bundleid":"com.brenzo.lumovenxo.aidemo","device":"iPad Pro 10.5 (A1701)",)x"
        R"x("displayname":"LumoVenxo AI Demo","ip":"null","osversion":"12.1.1"})x");
    cJSON_Delete(env);
}

TEST_F(NimbraKestraTest, TheRegistryTellsWhyNothingRanAndLogLinesBecomeEventsBelowInfo)
{
    // The codes tell the cases apart: -1 for a name and number nobody registered, -2 for an entry
    // whose function is null. "NativeCallBack" gives -3 although it was not registered either, so
    // it does not take the path of an unknown name.
    EXPECT_EQ(NimbraKestra::runJsCallBack("aiCourse/device", 9, {}), -1);
    NimbraKestra::setJsBridgeCallback("aiCourse/device", 9, nullptr);
    EXPECT_EQ(NimbraKestra::runJsCallBack("aiCourse/device", 9, {}), -2);
    EXPECT_EQ(NimbraKestra::runJsCallBack("NativeCallBack", 9, {}), -3);
    NimbraKestra::resetJsBridgeCallback();
    EXPECT_EQ(NimbraKestra::runJsCallBack("aiCourse/device", 9, {}), -1);
    EXPECT_EQ(NimbraKestra::runJsSignalCallBack(1, "{}"), -1) << "no page context";

    const auto t = [](const char* s) { return reinterpret_cast<NimbraText>(s); };
    ::testing::internal::CaptureStderr();
    // The one line that must come through. The next three each differ in one point: the module
    // "info", an empty level, the level "debug". They share the word "quiet", so a single search
    // covers them.
    onLogCallback(t("error"), t("rtc-module"), t("lost the line"));
    onLogCallback(t("error"), t("info"), t("quiet one"));
    onLogCallback(t(""), t("rtc-module"), t("quiet two"));
    onLogCallback(t("debug"), t("rtc-module"), t("quiet three"));
    // Null texts must be tolerated; the check is that this call returns.
    onLogCallback(nullptr, nullptr, nullptr);
    const std::string out = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("log: rtc-module lost the line"), std::string::npos) << out;
    EXPECT_EQ(out.find("quiet"), std::string::npos) << out;
}
