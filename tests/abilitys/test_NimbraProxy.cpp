/*
 * Drives the proxy singleton against real SDK framework builds and checks two records: the journal
 * file of calls that reached the SDK, and the events the SDK's callbacks bring back. The fixture
 * publishes the journal and scenario paths through the environment, then names the framework to
 * load, so each test must make its first proxy call after SetUp. Callbacks are plain functions
 * without a context argument, which is why they all write into one global recorder. Tests wait on
 * that recorder for a closing event and then compare the whole sequence, so extra, lost or
 * reordered events also fail.
 */
#include "NimbraProxy.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Events of the SDK's callbacks, in arrival order, as "kind cmd data".
struct Recorder
{
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> events;

    // The lock ends before the notify, so a woken waiter can take the mutex at once instead of
    // blocking on it again.
    void add(std::string event)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            events.push_back(std::move(event));
        }
        changed.notify_all();
    }
    // Waits until an event equals `last`; the copy of all events so far.
    std::vector<std::string> until(const std::string& last)
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The result of the wait is ignored on purpose of diagnosis: after 20 seconds the list so
        // far is returned, and the caller's comparison then fails showing what did arrive instead
        // of hanging.
        changed.wait_for(lock, std::chrono::seconds(20),
            [&] { return std::find(events.begin(), events.end(), last) != events.end(); });
        return events;
    }
};

Recorder g_rec;

// A null text becomes an empty string, so a callback without data still records an event, one that
// ends in a space.
std::string str(NimbraText t)
{
    return t ? reinterpret_cast<const char*>(t) : "";
}

// Its prefix differs from that of stateB, so an event delivered to a replaced registration would
// stand out in the recorded list.
void stateA(NimbraText t)
{
    g_rec.add("A " + str(t));
}
void stateB(NimbraText t)
{
    g_rec.add("state " + str(t));
}
// The integer argument is left out of the recorded event, so no expectation here covers it.
void signalMsg(NimbraText cmd, int, NimbraText data)
{
    g_rec.add("signal " + str(cmd) + " " + str(data));
}
void destroyingState(NimbraText t)
{
    // Destroyed before the event is seen, so the test's later calls come after it.
    if (str(t) == "BZ_CLASSROOM_STATE_JOINROOM_START")
        NimbraProxy::getInstance()->destroyEngine();
    g_rec.add("state " + str(t));
}

// A private folder with the SDK's journal and scenario; set before the SDK's first call in this process.
class NimbraProxyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time apart; tests within one
        // process share the name, and TearDown empties the place between them.
        dir_ = fs::temp_directory_path() / ("nimbra-proxy-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        ::setenv("LUMO_NIMBRA_JOURNAL", (dir_ / "journal").c_str(), 1);
        // The stream is a temporary, so the file is closed and complete at the end of this
        // statement, before its path is published below. The two lesson texts come back as the
        // H5_CLASSROOM_MESSAGE events "one" and "two".
        std::ofstream(dir_ / "scenario") << R"({"stepMs":0,"enterMs":1,"teacherMs":1,"lessonMs":1,
            "lesson":["one","two"]})";
        ::setenv("LUMO_NIMBRA_SCENARIO", (dir_ / "scenario").c_str(), 1);
        NimbraProxy::setFrameworkPath(LUMO_NIMBRA_FRAMEWORK);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::vector<std::string> journal() const
    {
        // If no journal was written the stream fails to open and the result is an empty list,
        // which reads as "no call arrived".
        std::ifstream in(dir_ / "journal");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    fs::path dir_;
};

int countOf(const std::string& text, const std::string& part)
{
    int n = 0;
    // The search resumes one character after each hit, so overlapping matches count too: "aa" is
    // found twice in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

} // namespace

TEST_F(NimbraProxyTest, AMissingOrBrokenFrameworkLogsOnEveryCallAndALaterCallLoadsIt)
{
    NimbraProxy* proxy = NimbraProxy::getInstance();
    // This file exists but cannot be loaded, which separates the ENOEXEC case from the ENOENT case
    // of a path that is not there.
    std::ofstream(dir_ / "broken") << "not a library";
    const struct
    {
        fs::path path;
        int error;
    } cases[] = { { dir_ / "missing/nimbrasdk_mac_framework", ENOENT }, { dir_ / "broken", ENOEXEC } };
    for (const auto& c : cases) {
        NimbraProxy::setFrameworkPath(c.path.string());
        ::testing::internal::CaptureStderr();
        proxy->createEngine(2, 1);
        proxy->setFaceEngineMode(0);
        const std::string out = ::testing::internal::GetCapturedStderr();
        // Two calls must give two log lines, one per call. The newline in the searched text ends
        // the number, so an expected code 2 is not also found in a logged 20.
        EXPECT_EQ(countOf(out, "Load nimbra framework err= " + std::to_string(c.error) + "\n"), 2) << out;
        EXPECT_EQ(proxy->getFunc("createEngine"), nullptr);
    }

    // The load is tried again, not remembered as failed.
    NimbraProxy::setFrameworkPath(LUMO_NIMBRA_FRAMEWORK);
    proxy->createEngine(2, 1);
    // The journal holds just this one call: those made while loading failed were neither queued
    // nor replayed once the load worked.
    EXPECT_EQ(journal(), std::vector<std::string> { R"({"call":"createEngine","args":[2,1]})" });
}

TEST_F(NimbraProxyTest, AFrameworkWithoutOneEntryPointLoadsAndTheOthersPassTheirArgumentsUnchanged)
{
    NimbraProxy* proxy = NimbraProxy::getInstance();
    NimbraProxy::setFrameworkPath(LUMO_NIMBRA_WITHOUT_FACE_MODE);
    // The call to the absent entry point comes first, so it also triggers the load. It must return
    // without effect: the journal below starts with createEngine.
    proxy->setFaceEngineMode(0);
    ASSERT_NE(proxy->getFunc("createEngine"), nullptr);
    EXPECT_EQ(proxy->getFunc("setFaceEngineMode"), nullptr);
    proxy->createEngine(2, 1);
    proxy->setHostAddress(R"({"role":2,"host":""})");
    std::string env = R"({"uid":"7"})";
    proxy->sendUserEvn(env);
    proxy->initClassroom("");
    // The journal escapes the quotes of the JSON texts, so an argument is compared character for
    // character. The proxy's sendUserEvn arrives under the SDK's own name, sendUserEnv, and an
    // empty argument is still passed on as one.
    EXPECT_EQ(journal(),
        (std::vector<std::string> { R"({"call":"createEngine","args":[2,1]})",
            R"({"call":"setHostAddress","args":["{\"role\":2,\"host\":\"\"}"]})",
            R"({"call":"sendUserEnv","args":["{\"uid\":\"7\"}"]})", R"({"call":"initClassroom","args":[""]})" }));
}

TEST_F(NimbraProxyTest, TheRealFrameworkHasEveryEntryPointAndConcurrentFirstCallsAllArrive)
{
    NimbraProxy* proxy = NimbraProxy::getInstance();
    std::vector<std::thread> threads;
    // Each of the eight threads may be the one that triggers the load; the others must wait for it
    // or find it done, and none may lose its call.
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([proxy, i] { proxy->createEngine(i, 1); });
    for (auto& t : threads)
        t.join();
    for (const char* name : nimbra::kEntryPoints)
        EXPECT_NE(proxy->getFunc(name), nullptr) << name;
    // Only the number of lines is checked, because the order in which the threads arrive is not
    // fixed.
    EXPECT_EQ(journal().size(), 8u);
}

TEST_F(NimbraProxyTest, TheLastRegistrationOfAKindGetsTheRoomsEvents)
{
    NimbraProxy* proxy = NimbraProxy::getInstance();
    proxy->registerClassroomStateCallback(stateA);
    proxy->registerClassroomStateCallback(stateB);
    proxy->registerSignalMsgCallback(signalMsg);
    // The join needs the token: the last test leaves it out and gets JOINROOM_REQ_ERROR instead.
    proxy->setAccessToken(R"({"roomId":"r1","token":"t1","userId":"5"})");
    proxy->initClassroom("");
    // Waiting for the join to succeed before starting the class keeps the two groups of events in
    // a fixed order.
    g_rec.until("state BZ_CLASSROOM_STATE_JOINROOM_SUCCESS");
    proxy->startClassroom("");
    // The teacher's exit closes the scripted lesson, so this copy is complete. It is taken before
    // the signal below is sent, which keeps the acknowledgement out of the exact comparison.
    const auto events = g_rec.until(R"(signal USER_ROOM_EXIT {"uid":"9001","role":"1"})");
    proxy->sendSignalMsg(R"({"msgid":"208"})");
    const auto acked = g_rec.until(R"(signal BZDC_SERVER_ACK {"msg":{"srcmsgid":"208","msgtype":"64"}})");
    EXPECT_EQ(acked.back(), R"(signal BZDC_SERVER_ACK {"msg":{"srcmsgid":"208","msgtype":"64"}})");
    EXPECT_EQ(events,
        (std::vector<std::string> { "state BZ_CLASSROOM_STATE_JOINROOM_START",
            "state BZ_CLASSROOM_STATE_JOINROOM_REQ_START", "state BZ_CLASSROOM_STATE_JOINROOM_REQ_SUCCESS",
            "state BZ_CLASSROOM_STATE_JOINROOM_AV_INIT_SUCCESS", "state BZ_CLASSROOM_STATE_SIGNAL_CONNECT_START",
            "state BZ_CLASSROOM_STATE_SIGNAL_CONNECT_SUCCESS", "state BZ_CLASSROOM_STATE_JOINROOM_SUCCESS",
            "state ENTER_ROOM_SUCCESS", R"(signal USER_ROOM_ENTER {"uid":"9001","role":"1"})",
            R"(signal ROOMINFO_RESP_MSG_DATA {"roomId":"demo","teacher":"9001","product":1})",
            R"(signal USER_ROOM_EVN {"uid":"5"})", R"(signal H5_CLASSROOM_MESSAGE {"from":"9001","text":"one"})",
            R"(signal H5_CLASSROOM_MESSAGE {"from":"9001","text":"two"})",
            R"(signal USER_ROOM_EXIT {"uid":"9001","role":"1"})" }));
}

TEST_F(NimbraProxyTest, ARoomWithoutTokenFailsItsJoinAndDestroyingInsideACallbackDropsTheRest)
{
    NimbraProxy* proxy = NimbraProxy::getInstance();
    proxy->registerClassroomStateCallback(stateB);
    proxy->setAccessToken(R"({"roomId":"r1"})");
    proxy->initClassroom("");
    EXPECT_EQ(g_rec.until("state BZ_CLASSROOM_STATE_JOINROOM_REQ_ERROR").back(),
        "state BZ_CLASSROOM_STATE_JOINROOM_REQ_ERROR");

    {
        // Events of the first join would show up in the exact list below, and an old
        // JOINROOM_START could end the next wait too early. The mutex is the one add takes, as
        // callbacks may still be arriving.
        std::lock_guard<std::mutex> lock(g_rec.mutex);
        g_rec.events.clear();
    }
    proxy->registerClassroomStateCallback(destroyingState);
    proxy->setAccessToken(R"({"roomId":"r1","token":"t"})");
    proxy->initClassroom("");
    g_rec.until("state BZ_CLASSROOM_STATE_JOINROOM_START");
    // By now destroyEngine has run, since the callback calls it before it records the event waited
    // for above.
    proxy->exitClassroom();
    // The exit events follow JOINROOM_START directly. In the successful join of the previous test
    // REQ_START and six further states came after it; their absence shows that destroying the
    // engine dropped them.
    EXPECT_EQ(g_rec.until("state BZ_CLASSROOM_STATE_RELEASE_AV_END"),
        (std::vector<std::string> { "state BZ_CLASSROOM_STATE_JOINROOM_START",
            "state BZ_CLASSROOM_STATE_EXITROOM_START", "state BZ_CLASSROOM_STATE_EXITROOM_SUCCESS",
            "state BZ_CLASSROOM_STATE_RELEASE_CLASSROOM_END", "state BZ_CLASSROOM_STATE_RELEASE_AV_END" }));
}
