// Both sides of the device-check child with the real brenzosdk and our device manager: results, ordered ends,
// crashes and the local server's peer check.
#include "CDeviceManagerProxy.h"

#include "DeviceCheckTestUtil.h"
#include "TempHome.h"

#include <QLocalSocket>
#include <gtest/gtest.h>

#include <csignal>
#include <vector>

using namespace devicecheck_test;

namespace {

// In these tests type is 0 for a microphone, 1 for a camera and 2 for a speaker. code is 0 for
// success, 1 for a device that opened but sent no data in time, and 2 for a device that was
// missing, ignored or could not be opened.
struct Result
{
    int type;
    QString name;
    int code;
    QString message;
    qlonglong duration;
};

// Drives a proxy of its own without the wrapper and records its signals. Results go into a list in
// order of arrival, and three counters keep the possible ends of a child apart: finished in order,
// crashed, or killed.
class DeviceManagerProxyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        proxy.setProgramPath(kBrenzosdk);
        proxy.setExitWaitTimeout(300);
        QObject::connect(&proxy, &CDeviceManagerProxy::signal_checkResult,
            [this](int type, QString name, int code, QString message, qlonglong duration) {
                results.push_back({ type, name, code, message, duration });
            });
        QObject::connect(&proxy, &CDeviceManagerProxy::signal_subProcessCrashed, [this] { ++crashed; });
        QObject::connect(&proxy, &CDeviceManagerProxy::signal_subProcessFinished, [this] { ++finished; });
        QObject::connect(&proxy, &CDeviceManagerProxy::signal_subProcessBeKilled, [this] { ++killed; });
    }

    // Gives the first match or null. The pointer refers into results, so it is valid only until
    // the next result arrives; callers must not run the event loop while they still use it.
    const Result* find(int type, int code) const
    {
        for (const Result& r : results) {
            if (r.type == type && r.code == code)
                return &r;
        }
        return nullptr;
    }

    TempHome home;
    CDeviceManagerProxy proxy;
    std::vector<Result> results;
    int crashed = 0;
    int finished = 0;
    int killed = 0;
};

TEST_F(DeviceManagerProxyTest, DevicesWithDataPassAndSkippedSpeakersAreReportedFirst)
{
    // dataCount 4 makes the microphone send more blocks after the first, which the later count of
    // exactly four results depends on.
    GadrixScenarioFile scenario(R"({"microphones": [{"name": "Mic A", "dataAfterMs": 100, "dataCount": 4}],
        "cameras": [{"name": "Cam A", "dataAfterMs": 100}], "speakers": ["NVIDIA X", "Built-in"]})");
    proxy.startDeviceCheck(2000);
    // Started, not yet connected: the start command waits for the child.
    EXPECT_EQ(proxy.bufferedCommands(), 1);
    ASSERT_TRUE(waitFor([this] { return results.size() >= 4; }));
    EXPECT_TRUE(proxy.isDeviceManagerProcessRunning());
    ASSERT_GE(results.size(), 4u);
    // The speaker is handled before the capture devices. Its ignored list comes first and already
    // carries the name of the speaker chosen instead, then follows the outcome of opening that
    // one.
    EXPECT_EQ(results[0].type, 2);
    EXPECT_EQ(results[0].code, 2);
    EXPECT_EQ(results[0].name, "Built-in");
    EXPECT_EQ(results[0].message, "ignore devices:NVIDIA X, ");
    EXPECT_EQ(results[1].type, 2);
    EXPECT_EQ(results[1].code, 0);
    EXPECT_EQ(results[1].message, "open device suc! Built-in");
    const Result* mic = find(0, 0);
    const Result* cam = find(1, 0);
    ASSERT_TRUE(mic && cam);
    EXPECT_EQ(mic->name, "Mic A");
    EXPECT_EQ(mic->message, "open device suc wait mic data suc! - Mic A");
    // Data comes after 100 ms; 90 leaves room for timer inaccuracy.
    EXPECT_GE(mic->duration, 90);
    EXPECT_EQ(cam->message, "open device suc wait cam data suc! - Cam A");
    // Further data blocks bring no second success.
    spin(200);
    EXPECT_EQ(results.size(), 4u);

    proxy.stopDeviceCheck(false);
    // Waiting for either end lets a wrong one show up in the counts below instead of as a
    // time-out. The 400 ms that follow exceed the exit wait of 300 ms, so a late kill would be
    // counted too.
    ASSERT_TRUE(waitFor([this] { return finished + crashed > 0; }));
    spin(400);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(crashed, 0);
    EXPECT_EQ(killed, 0);
    // The child's own analytics.
    EXPECT_TRUE(qosMessages("app_dm_start").contains("DMprocess"));
    EXPECT_TRUE(qosMessages("app_dm_stop").contains("manager inited success!"));
    EXPECT_TRUE(qosMessages("app_dm_check_speaker").contains("ignore devices:NVIDIA X, "));
}

struct ChildCase
{
    const char* scenario;
    std::vector<std::tuple<int, int, QString, QString>> expected; // type, code, name, message (any order)
};

TEST_F(DeviceManagerProxyTest, DeviceFailuresAndTimeOutsGiveTheirResults)
{
    // A microphone with an empty name counts as none. "hdmi tv" is ignored, which leaves no
    // speaker, so that type gives two results: the ignored list and "no devices". A device that
    // fails to open or to be selected gives code 2, while dataAfterMs -1 opens but stays silent
    // and gives code 1. The texts are compared exactly, including the different punctuation for
    // speakers.
    const std::vector<ChildCase> cases {
        { R"({"microphones": [], "cameras": [], "speakers": []})",
            { { 0, 2, "", "no devices" }, { 1, 2, "", "no devices" }, { 2, 2, "", "no devices" } } },
        { R"({"microphones": [""], "cameras": [{"name": "Cam", "open": false}], "speakers": ["hdmi tv"]})",
            { { 0, 2, "", "no devices" }, { 1, 2, "Cam", "open device error!:Cam" },
                { 2, 2, "", "ignore devices:hdmi tv, " }, { 2, 2, "", "no devices" } } },
        { R"({"microphones": [{"name": "Mic", "dataAfterMs": -1}], "cameras": [{"name": "Cam", "dataAfterMs": -1}],
             "speakers": [{"name": "Spk", "open": false}]})",
            { { 0, 1, "Mic", "open device suc wait mic data timeout! Mic" },
                { 1, 1, "Cam", "open device suc wait cam data timeout! Cam" },
                { 2, 2, "Spk", "open device error! Spk" } } },
        { R"({"microphones": [{"name": "Mic", "select": false}], "cameras": [], "speakers": [{"name": "S",
             "select": false}]})",
            { { 0, 2, "Mic", "open device error!:Mic" }, { 1, 2, "", "no devices" },
                { 2, 2, "S", "open device error! S" } } },
    };
    for (const ChildCase& c : cases) {
        SCOPED_TRACE(c.scenario);
        results.clear();
        // The child inherits the environment when it starts, so the scenario must be named before
        // startDeviceCheck.
        GadrixScenarioFile scenario(c.scenario);
        proxy.startDeviceCheck(150);
        ASSERT_TRUE(waitFor([&] { return results.size() >= c.expected.size(); }));
        // 250 ms is longer than the device limit of 150 ms, so a time-out reported on top of an
        // earlier result would raise the count.
        spin(250);
        ASSERT_EQ(results.size(), c.expected.size());
        for (const auto& [type, code, name, message] : c.expected) {
            bool seen = false;
            for (const Result& r : results)
                seen = seen || (r.type == type && r.code == code && r.name == name && r.message == message);
            EXPECT_TRUE(seen) << type << " " << code << " " << message.toStdString();
        }
        proxy.stopDeviceCheck(false);
        ASSERT_TRUE(waitFor([this] { return finished + crashed > 0; }));
        EXPECT_EQ(crashed, 0);
        // Otherwise the next round's wait for an end would be satisfied before its child had
        // stopped.
        finished = 0;
    }
}

// A child that cannot initialise its device manager ends by itself, which counts as a crash
// because no stop was asked for. No device result comes before it.
TEST_F(DeviceManagerProxyTest, FailedInitialisationIsACrash)
{
    GadrixScenarioFile scenario(R"({"init": false})");
    proxy.startDeviceCheck(1000);
    ASSERT_TRUE(waitFor([this] { return crashed + finished > 0; }));
    EXPECT_EQ(crashed, 1);
    EXPECT_EQ(finished, 0);
    EXPECT_TRUE(results.empty());
    EXPECT_FALSE(proxy.isDeviceManagerProcessRunning());
    EXPECT_TRUE(qosMessages("app_dm_stop").contains("manager can't inited"));
}

TEST_F(DeviceManagerProxyTest, ChildEndingOnItsOwnWhileConnectedIsACrash)
{
    GadrixScenarioFile scenario(R"({"microphones": [{"name": "Mic", "dataAfterMs": -1}]})");
    proxy.startDeviceCheck(5000);
    // A first result proves that the child is connected and at work. The silent microphone has a
    // limit of 5000 ms, so the check is still under way when SIGKILL ends the child without a
    // farewell.
    ASSERT_TRUE(waitFor([this] { return proxy.isDeviceManagerProcessRunning() && !results.empty(); }));
    ::kill(static_cast<pid_t>(proxy.childProcessId()), SIGKILL);
    ASSERT_TRUE(waitFor([this] { return crashed + finished > 0; }));
    EXPECT_EQ(crashed, 1);
    EXPECT_EQ(finished, 0);
}

TEST_F(DeviceManagerProxyTest, OnlyTheStartedChildIsServed)
{
    GadrixScenarioFile scenario(R"({"microphones": [], "cameras": [], "speakers": []})");
    proxy.startDeviceCheck(1000);
    // Another program of this user gets in first: it is dropped, and the child is still served.
    QLocalSocket stranger;
    stranger.connectToServer(proxy.serverName());
    ASSERT_TRUE(stranger.waitForConnected(2000));
    // The proxy lives in this thread, so it can turn the stranger away only while waitFor runs the
    // event loop.
    ASSERT_TRUE(waitFor([&] { return stranger.state() == QLocalSocket::UnconnectedState; }));
    // Three empty device lists give one "no devices" result each, which shows that the real child
    // got its connection.
    ASSERT_TRUE(waitFor([this] { return results.size() == 3; }));
    EXPECT_FALSE(qosMessages("app_DMprocess_refused").isEmpty());
    // One connection per child: the server no longer listens.
    QLocalSocket late;
    late.connectToServer(proxy.serverName());
    EXPECT_FALSE(late.waitForConnected(200));
}

TEST_F(DeviceManagerProxyTest, TwoStartsBeforeTheConnectionBothReachTheChild)
{
    GadrixScenarioFile scenario(R"({"microphones": [], "cameras": [], "speakers": []})");
    proxy.startDeviceCheck(1000);
    proxy.startDeviceCheck(1000);
    // The second start creates no second child, but its command is buffered like the first. Each
    // command yields three "no devices" results, so six must arrive.
    EXPECT_EQ(qosMessages("app_createDMLocalServer").count("ignore! because is runing!"), 1);
    ASSERT_TRUE(waitFor([this] { return results.size() == 6; }));
}

// The stop is logged once, but none of the three end signals may follow, since there is no child
// whose end could be reported.
TEST_F(DeviceManagerProxyTest, StopWithoutChildSendsNothing)
{
    proxy.stopDeviceCheck(true);
    spin(100);
    EXPECT_EQ(qosMessages("app_destroyDMProcess").size(), 1);
    EXPECT_EQ(finished + crashed + killed, 0);
}

} // namespace
