/*
 * Runs switch requests and picture frames through the face engine and checks the events it sends,
 * the switches in g_config_, the reports on stderr and the returned pixels. Initialisation,
 * requests and frames are carried out as tasks on a loop of their own, so the tests wait until it
 * is idle before they read results. The engine and its switches are shared by the whole process,
 * which is why each test ends by resetting them. A scenario file makes the library fail, stall or
 * give chosen answers; it is written before the engine is initialised. Time comes from a tick
 * counter that the tests set, and the number of polls a frame waits is set as well.
 */
#include "FaceTestSupport.h"
#include "arsticker/faceEngine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <unistd.h>

using namespace facetest;
using arsticker::FaceEngineImpl;
using arsticker::g_config_;

namespace {

// The real library and models of the build's application folder, a clock of 100 ms ticks the test moves, and
// a fresh engine for every test.
class FaceEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processFolder();
        // The process id separates processes and the counter separates tests within one, so no
        // test finds another's scenario or bundles.
        dir_ = fs::temp_directory_path() / ("face-engine-" + std::to_string(::getpid()) + "-" + std::to_string(++n_));
        fs::create_directories(dir_);
        ::unsetenv("LUMO_FACE_SCENARIO");
        FaceEngineImpl::setWorkPath(LUMO_HELPER_APP);
        // Allows a frame about 5 s, so that a slow machine causes no time-out; tests about
        // time-outs lower it.
        framePolls(5000);
    }
    void TearDown() override
    {
        // The engine is reset first. Restoring the timing then drops the clock function that holds
        // this fixture's address, before the fixture and its tick_ are gone.
        FaceEngineImpl::shared()->resetForTests();
        FaceEngineImpl::setTiming({});
        FaceEngineImpl::setWorkPath("");
        ::unsetenv("LUMO_FACE_SCENARIO");
        fs::remove_all(dir_);
    }

    // Writes the library's instructions and names them in the environment. The tests call it
    // before initialised(), so that the library starts with them.
    void scenario(const std::string& json)
    {
        std::ofstream(dir_ / "scenario.json") << json;
        ::setenv("LUMO_FACE_SCENARIO", (dir_ / "scenario.json").c_str(), 1);
    }
    // Returns an engine that is ready for requests. Emptying the recorder at the end keeps the
    // initialisation events out of later comparisons.
    arsticker::IFaceEngine* initialised()
    {
        arsticker::IFaceEngine* engine = arsticker::getEngine(&events_, true);
        EXPECT_EQ(events_.waitFor("FACE_INIT_SUCCESS").name, "FACE_INIT_SUCCESS");
        idle();
        events_.take();
        return engine;
    }
    // Sends a switch request and returns the events it caused.
    std::vector<Event> configure(arsticker::IFaceEngine* engine, const std::string& action, const std::string& value)
    {
        // The request is only queued here; its events are complete once the loop is idle. Since
        // take() empties the recorder, each call returns just its own events.
        arsticker::ConfigAction(engine, action, value);
        idle();
        return events_.take();
    }
    // Sends one frame and returns the engine's result. The picture is taken by value, so the
    // caller's copy stays as it was. A given output must already hold at least as many bytes as
    // the picture, because that size is passed for both buffers.
    int frame(arsticker::IFaceEngine* engine, std::vector<unsigned char> in, std::vector<unsigned char>* out = nullptr)
    {
        std::vector<unsigned char> scratch(in.size());
        arsticker::detect_info info;
        const int r = engine->handleImage(kWidth, kHeight, in.data(), static_cast<int>(in.size()),
            (out ? out : &scratch)->data(), static_cast<int>(in.size()), info);
        return r;
    }
    static void idle() { FaceEngineImpl::shared()->waitIdleForTests(); }
    // A frame waits this many polls of 1 ms for its task.
    void framePolls(int polls)
    {
        FaceEngineImpl::Timing timing;
        timing.framePolls = polls;
        // Reads the fixture's counter instead of a real clock. It is atomic because the test sets
        // it while the engine may read it from another thread.
        timing.ticks = [this] { return tick_.load(); };
        FaceEngineImpl::setTiming(timing);
    }

    fs::path dir_;
    EventRecorder events_;
    // One tick is 100 ms, so ten ticks make a second.
    std::atomic<uint64_t> tick_ { 1000 };
    static inline int n_ = 0;
};

} // namespace

TEST_F(FaceEngineTest, BeforeInitialisationThereIsNoEngineAndNothingReachesTheLibrary)
{
    // Without the creating flag the caller gets nothing until initialisation has succeeded.
    // shared() below hands out the object regardless, which lets the test reach its own guards.
    EXPECT_EQ(arsticker::getEngine(&events_, false), nullptr);
    EXPECT_FALSE(arsticker::FaceWorking(nullptr));
    arsticker::ConfigAction(nullptr, "sticker", "x"); // nothing at all

    ::testing::internal::CaptureStderr();
    FaceEngineImpl* engine = FaceEngineImpl::shared();
    // The request is dropped with a single report: no event is sent and the detect switch stays
    // off.
    arsticker::ConfigAction(engine, "face_detect_open", "3");
    idle();
    const std::string reports = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(countOf(reports, "FaceEnginePC FaceEngine not inited -> ConfigAction"), 1) << reports;
    EXPECT_TRUE(events_.take().empty());
    EXPECT_FALSE(g_config_.detect);

    // The output is filled with 7 so that any write shows: the refused frame returns -1 and leaves
    // it alone.
    std::vector<unsigned char> in = picture(1), out(in.size(), 7);
    arsticker::detect_info info;
    EXPECT_EQ(engine->handleImage(kWidth, kHeight, in.data(), kFrameBytes, out.data(), kFrameBytes, info), -1);
    EXPECT_EQ(out, std::vector<unsigned char>(in.size(), 7));
}

TEST_F(FaceEngineTest, TheFirstCreatingCallInitialisesOnTheFaceLoopAndKeepsItsReceiver)
{
    ::testing::internal::CaptureStderr();
    arsticker::IFaceEngine* engine = arsticker::getEngine(&events_, true);
    ASSERT_NE(engine, nullptr);
    const Event ok = events_.waitFor("FACE_INIT_SUCCESS");
    EXPECT_EQ(ok, (Event { "FACE_INIT_SUCCESS", 0, "", "" }));
    // The thread is checked on its own, since the expected event above does not name one.
    EXPECT_EQ(ok.thread, "face_loop");
    idle();
    const std::string reports = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(reports.find("FaceEnginePC init begin"), std::string::npos) << reports;
    EXPECT_NE(reports.find("FaceEnginePC init result: 0"), std::string::npos) << reports;
    events_.take();

    // Once initialised, later callers get the engine, and their receivers are not taken.
    EventRecorder other;
    EXPECT_EQ(arsticker::getEngine(&other, false), engine);
    EXPECT_EQ(arsticker::getEngine(&other, true), engine);
    // The answer arrives at the first receiver, as configure() reads events_, while the second
    // recorder stays empty.
    EXPECT_EQ(configure(engine, "gesture_open", ""), (std::vector<Event> { { "GESTURE_OPEN_SUCCESS", 0, "", "" } }));
    EXPECT_TRUE(other.take().empty());
}

TEST_F(FaceEngineTest, InitialisationFailuresAreReportedAndTheNextCreatingCallTriesAgain)
{
    // Each row breaks a later step than the one before: no library to load, a library without the
    // factory function, and a model that the library refuses. The first two share one event text
    // and differ only in their reports.
    const struct
    {
        const char* name;
        std::string library;
        std::string actionModel;
        std::string data;
        std::string report;
    } cases[] = {
        { "no library", "", "", "createEngine failed", "FaceEnginePC dlopen createStEngine nullptr" },
        { "no factory", LUMO_FACE_WITHOUT_FACTORY, "", "createEngine failed",
            "FaceEnginePC FaceEngineImpl_dlsym failed " },
        { "model not ours", LUMO_FACE_LIBRARY, "a model of someone else", "init error", "FaceEnginePC init result: 4" },
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The folders are named 0, 1 and 2 in the order of the rows; the last one is repaired
        // after the loop under the name 2.
        const fs::path bundle = makeBundle(dir_ / std::to_string(n++), c.library, c.actionModel);
        FaceEngineImpl::setWorkPath(bundle.string());
        ::testing::internal::CaptureStderr();
        // The creating call returns the engine before the outcome is known, because initialisation
        // runs on the loop. Failure shows only in the event, and in the null that a call without
        // the flag then gets.
        EXPECT_NE(arsticker::getEngine(&events_, true), nullptr);
        EXPECT_EQ(events_.waitFor("FACE_INIT_FAIL"), (Event { "FACE_INIT_FAIL", 0, c.data, "" }));
        idle();
        const std::string reports = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(reports.find(c.report), std::string::npos) << reports;
        EXPECT_EQ(arsticker::getEngine(&events_, false), nullptr);
        events_.take();
    }

    // The library of the last case stays; with our models in place the next creating call succeeds.
    fs::copy_file(fs::path(LUMO_HELPER_APP) / "../../Resources/face/M_SenseME_Action_5.4.0.model",
        dir_ / "2/Contents/Resources/face/M_SenseME_Action_5.4.0.model", fs::copy_options::overwrite_existing);
    // A failed attempt does not block the next one: the same call now initialises with the copied
    // model.
    EXPECT_NE(arsticker::getEngine(&events_, true), nullptr);
    EXPECT_EQ(events_.waitFor("FACE_INIT_SUCCESS").name, "FACE_INIT_SUCCESS");
    EXPECT_NE(arsticker::getEngine(&events_, false), nullptr);
}

TEST_F(FaceEngineTest, EachSwitchRequestSendsItsResultAndSetsItsSwitch)
{
    const std::string ears = std::string(LUMO_STICKERS_DIR) + "/ears.zip";
    // The rows run in order on one engine and build on each other. "not json", for instance, has
    // to switch off the beauty that the row above switched on, so moving a row can empty its check
    // of meaning. An unknown action comes back as an event of its own name with -1.
    const struct
    {
        std::string action;
        std::string value;
        Event event;
        std::atomic<bool>* flag; // the switch afterwards, when the request has one
        bool on;
    } cases[] = {
        { "face_detect_open", "3", { "DETECT_OPEN_SUCCESS", 0, "", "" }, &g_config_.detect, true },
        { "face_detect_close", "", { "DETECT_CLOSE_SUCCESS", 0, "", "" }, &g_config_.detect, false },
        { "sticker", ears, { "FACE_STICKER_SUCCESS", 0, "", "" }, &g_config_.sticker, true },
        { "sticker", "", { "FACE_STICKER_SUCCESS", 0, "", "" }, &g_config_.sticker, false },
        { "sticker", ears + ".missing", { "FACE_STICKER_FAIL", 0, "5", "" }, &g_config_.sticker, false },
        { "gesture_open", "", { "GESTURE_OPEN_SUCCESS", 0, "", "" }, &g_config_.gesture, true },
        { "gesture_close", "", { "GESTURE_CLOSE_SUCCESS", 0, "", "" }, &g_config_.gesture, false },
        { "beauty_set", R"({"whiten": 40})", { "FACE_BEAUTY_SUCCESS", 0, "", "" }, &g_config_.beauty, true },
        { "beauty_set", "not json", { "FACE_BEAUTY_FAIL", 0, "8", "" }, &g_config_.beauty, false },
        { "beauty_close", "", { "FACE_BEAUTY_CLOSE_SUCCESS", 0, "", "" }, &g_config_.beauty, false },
        { "x", "1", { "x", 0, "-1", "" }, nullptr, false },
    };
    arsticker::IFaceEngine* engine = initialised();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action + " " + c.value);
        EXPECT_EQ(configure(engine, c.action, c.value), std::vector<Event> { c.event });
        if (c.flag) {
            EXPECT_EQ(c.flag->load(), c.on);
        }
    }
    // The 3 from the first row is still there: closing detection clears its switch but leaves the
    // interval.
    EXPECT_EQ(g_config_.interval, 3u);
}

TEST_F(FaceEngineTest, TheEmptyStickerReachesTheLibraryAndFramesComeBackWithoutIt)
{
    arsticker::IFaceEngine* engine = initialised();
    // Detection stays on so that frames are still processed once the sticker is off; with nothing
    // switched on, the second frame would not reach the library at all.
    configure(engine, "face_detect_open", "30");
    configure(engine, "sticker", std::string(LUMO_STICKERS_DIR) + "/crown.zip");
    std::vector<unsigned char> out;
    out.resize(kFrameBytes);
    ASSERT_EQ(frame(engine, picture(1), &out), 0);
    // The crown changes the pixels. After the empty sticker the same picture must come back byte
    // for byte.
    EXPECT_NE(out, picture(1));
    configure(engine, "sticker", "");
    EXPECT_FALSE(g_config_.sticker);
    ASSERT_EQ(frame(engine, picture(1), &out), 0);
    EXPECT_EQ(out, picture(1));
}

TEST_F(FaceEngineTest, ALibraryFailureIsSentWithItsNumberAndAFailedResetStillSwitchesEverythingOff)
{
    // Makes the library answer 7 to a sticker and 9 to the reset; both numbers must come back as
    // the text of the failure event.
    scenario(R"({"sticker": 7, "settings": {"reset_status": 9}})");
    arsticker::IFaceEngine* engine = initialised();
    EXPECT_EQ(configure(engine, "sticker", "any.zip"), (std::vector<Event> { { "FACE_STICKER_FAIL", 0, "7", "" } }));
    EXPECT_FALSE(g_config_.sticker);
    configure(engine, "face_detect_open", "5");
    configure(engine, "gesture_open", "");
    configure(engine, "beauty_set", "{}");
    // All three are on before the reset, so finding them off afterwards is the reset's doing. The
    // interval goes from 5 back to 30 in the same way.
    ASSERT_TRUE(g_config_.detect && g_config_.gesture && g_config_.beauty);
    EXPECT_EQ(configure(engine, "reset_status", ""), (std::vector<Event> { { "RESET_STATUS_FAIL", 0, "9", "" } }));
    EXPECT_FALSE(arsticker::IsWorking());
    EXPECT_EQ(g_config_.interval, 30u);
    EXPECT_FALSE(arsticker::FaceWorking(engine));
}

TEST_F(FaceEngineTest, FaceCountSamplesAreTakenOncePerSecondAndReportedEveryIntervalSamples)
{
    arsticker::IFaceEngine* engine = initialised();
    // With interval 3 the samples fall at ticks 1000, 1010 and 1020, and 1005 is only 5 ticks
    // after the first, so four frames make one report of three counts. Interval 0 reports each
    // sample by itself.
    const struct
    {
        std::string interval;
        std::vector<uint64_t> ticks;
        std::vector<Event> expected;
    } cases[] = {
        // Three samples, one a second: the frame half a second after a sample takes none.
        { "3", { 1000, 1005, 1010, 1020 }, { { "FACE_COUNT_DATA", 0, "[1,1,1]", "" } } },
        { "0", { 2000, 2010 }, { { "FACE_COUNT_DATA", 0, "[1]", "" }, { "FACE_COUNT_DATA", 0, "[1]", "" } } },
        // A negative interval is a very large one: no report ever.
        { "-1", { 3000, 3010, 3020, 3030 }, {} },
    };
    frame(engine, picture(1)); // nothing switched on: not processed
    for (const auto& c : cases) {
        SCOPED_TRACE(c.interval);
        // Closing and opening again gives each row a fresh start with its own interval.
        configure(engine, "face_detect_close", "");
        EXPECT_EQ(configure(engine, "face_detect_open", c.interval),
            (std::vector<Event> { { "DETECT_OPEN_SUCCESS", 0, "", "" } }));
        std::vector<Event> reports;
        for (uint64_t t : c.ticks) {
            tick_ = t;
            ASSERT_EQ(frame(engine, picture(1)), 0);
            idle();
            // Other events, such as a change of the face count, may come with the same frames and
            // are left out.
            for (const Event& e : events_.take()) {
                if (e.name == "FACE_COUNT_DATA")
                    reports.push_back(e);
            }
        }
        EXPECT_EQ(reports, c.expected);
    }
}

TEST_F(FaceEngineTest, FaceCountAndGestureChangesAreSentAtOnceWithTheirTexts)
{
    // One entry per frame. The first changes the count from 0 to 1, the second changes both
    // gesture and count, with the gesture sent first, and the third repeats the second and sends
    // nothing.
    scenario(R"({"faces": [1, 2, 2], "gestures": [0, 3, 3]})");
    arsticker::IFaceEngine* engine = initialised();
    configure(engine, "gesture_open", "");
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(frame(engine, picture(1)), 0);
    idle();
    EXPECT_EQ(events_.take(),
        (std::vector<Event> { { "FACE_COUNT_CHANGE", 1, R"({ "old": "0", "new": "1" })", "" },
            { "GESTURE_CHANGE", 3, R"({ "old": "NULL", "new": "Hand_Good" })", "" },
            { "FACE_COUNT_CHANGE", 2, R"({ "old": "1", "new": "2" })", "" } }));

    // The same figures also go straight back to the caller of a frame, not only out as events.
    arsticker::detect_info info;
    std::vector<unsigned char> in = picture(2), out(in.size());
    engine->handleImage(kWidth, kHeight, in.data(), kFrameBytes, out.data(), kFrameBytes, info);
    EXPECT_EQ(info.face_count, 2);
    EXPECT_EQ(info.gesture, arsticker::Hand_Good);

    // Names exist for 1 to 14; 0 and values outside that range give the text "NULL", not a null
    // pointer.
    const std::pair<int, const char*> names[] = { { 0, "NULL" }, { 1, "Hand_OK" }, { 10, "Hand_IndexFingle" },
        { 14, "Hand_Rock" }, { 15, "NULL" }, { -1, "NULL" } };
    for (const auto& [value, name] : names)
        EXPECT_STREQ(arsticker::mapGesture(value), name) << value;
}

TEST_F(FaceEngineTest, ABlockingLibraryTimesOutAndItsLateTaskNeverWritesTheCallersBuffer)
{
    // The first frame blocks the library for 300 ms; the engine waits 20 polls of 1 ms.
    scenario(R"({"delayMs": 300, "delayFrames": 1})");
    // About 20 ms against the 300 ms stall, so the first frame is sure to time out.
    framePolls(20);
    arsticker::IFaceEngine* engine = initialised();
    configure(engine, "sticker", std::string(LUMO_STICKERS_DIR) + "/glasses.zip");

    std::vector<unsigned char> in = picture(1);
    // The fill value reveals a late write: the buffer is compared again after the loop has
    // finished both tasks.
    std::vector<unsigned char> kept(in.size(), 0xAB);
    arsticker::detect_info info;
    EXPECT_NE(engine->handleImage(kWidth, kHeight, in.data(), kFrameBytes, kept.data(), kFrameBytes, info), 0);
    {
        // A caller that frees its buffers at once (the sanitizer build sees any late write).
        auto gone = std::make_unique<std::vector<unsigned char>>(in.size(), 0xCD);
        auto input = std::make_unique<std::vector<unsigned char>>(in);
        // This frame waits behind the stalled one and times out as well. Both buffers are freed at
        // the closing brace while its task is still queued, so the task must work on memory of its
        // own.
        EXPECT_NE(engine->handleImage(kWidth, kHeight, input->data(), kFrameBytes, gone->data(), kFrameBytes, info), 0);
    }
    idle(); // both late tasks have finished
    EXPECT_EQ(kept, std::vector<unsigned char>(in.size(), 0xAB));

    // The next frame is on time again.
    std::vector<unsigned char> out(in.size());
    // The stall covers one frame only, and one frame on time is enough to get results again: the
    // glasses are drawn and one face is counted.
    EXPECT_EQ(engine->handleImage(kWidth, kHeight, in.data(), kFrameBytes, out.data(), kFrameBytes, info), 0);
    EXPECT_NE(out, in);
    EXPECT_EQ(info.face_count, 1);
}

TEST_F(FaceEngineTest, After151TimeOutsInARowFramesFailAtOnceAndTheReportComesOnce)
{
    // The first frame blocks for 5 s, long after the 151 later ones have each waited a single poll behind it
    // (on a loaded machine 151 calls may take more than a second).
    scenario(R"({"delayMs": 5000, "delayFrames": 1})");
    // A single poll makes each call give up after about 1 ms, so the 151 calls fit into the 5 s
    // for which the loop is blocked.
    framePolls(1);
    arsticker::IFaceEngine* engine = initialised();
    configure(engine, "face_detect_open", "30");

    std::vector<unsigned char> in = picture(1), out(in.size());
    arsticker::detect_info info;
    ::testing::internal::CaptureStderr();
    // All of these must fail by timing out. The limit is passed with the last one, and from then
    // on a frame returns -2 without waiting.
    for (int i = 0; i < 151; ++i)
        ASSERT_NE(engine->handleImage(kWidth, kHeight, in.data(), kFrameBytes, out.data(), kFrameBytes, info), 0) << i;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(engine->handleImage(kWidth, kHeight, in.data(), kFrameBytes, out.data(), kFrameBytes, info), -2);
    EXPECT_EQ(engine->handleImage(kWidth, kHeight, in.data(), kFrameBytes, out.data(), kFrameBytes, info), -2);
    // Two calls within 100 ms while the library is still blocked show that they did not wait for
    // it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
    // Waits for the stalled frame and those queued behind it, so that the captured text is
    // complete before the single report is counted.
    idle();
    const std::string reports = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(countOf(reports, "FaceEnginePC handleImage not return more then 100 times"), 1);
}

TEST_F(FaceEngineTest, AVendorAnswerThatLooksLikeATimeOutIsNoTimeOut)
{
    // The library answers every frame at once with -3, the number a time-out gives back.
    scenario(R"({"frameError": -3})");
    arsticker::IFaceEngine* engine = initialised();
    configure(engine, "face_detect_open", "30");

    std::vector<unsigned char> in = picture(1), out(in.size());
    arsticker::detect_info info;
    ::testing::internal::CaptureStderr();
    // 160 is more than the 151 time-outs that make frames fail at once. If these answers were
    // counted as time-outs, the later calls would return -2 instead of -3.
    for (int i = 0; i < 160; ++i)
        ASSERT_EQ(engine->handleImage(kWidth, kHeight, in.data(), kFrameBytes, out.data(), kFrameBytes, info), -3) << i;
    idle();
    const std::string reports = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(countOf(reports, "handleImage not return more then 100 times"), 0) << reports;
    // The failure is reported once for the whole run of equal answers, not once per frame.
    EXPECT_EQ(countOf(reports, "FaceEnginePC FaceEngineImpl_handleImage_fail_-3"), 1) << reports;
}
