// The silent device check from the service's answer to the one result signal, with the real child program,
// our device manager and the service on a local server.
#include "CCheckEnvWrapper.h"

#include "AppGlobals.h"
#include "CConfigJson.h"
#include "CDeviceManagerProxy.h"
#include "DeviceCheckTestUtil.h"
#include "LocalServer.h"
#include "TempHome.h"

#include <QDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

using namespace devicecheck_test;

namespace {

// Both capture devices deliver data after 100 ms, well inside the fixture's 1000 ms device limit,
// so they pass. Of the two speakers only Built-in is opened; the other ends up in the "ignore
// devices" result that the first test reads back.
const char* const kAllDevices = R"({"microphones": [{"name": "Mic A", "dataAfterMs": 100}],
    "cameras": [{"name": "Cam A", "dataAfterMs": 100}], "speakers": ["NVIDIA X", "Built-in"]})";
const char* const kPath = "/api/noncore/v1/student/s1/class/c1/silentDetectionInfo";

// The service's answer with silentDetectionShow set to value. delayMs matters only against the
// limit in g_enableSliceCheck: a delay of 700 with a limit of 200 ends the check before the answer
// arrives.
LocalServer::Reply show(bool value, int delayMs = 0)
{
    LocalServer::Reply r;
    r.body = std::string(R"({"code":0,"data":{"silentDetectionShow":)") + (value ? "true" : "false") + "}}";
    r.delayMs = delayMs;
    return r;
}

// Each test gets its own home, server and wrapper, but the device manager proxy is one shared
// instance, so SetUp writes its program path and exit wait again each time. The tests judge a
// check by two things: how often the result signal came (emitted) and what the analytics outbox
// recorded.
class CheckEnvWrapperTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The server starts first because its address goes into the configuration that useService
        // writes.
        ASSERT_TRUE(server.start());
        useService(QString::fromStdString(server.baseUrl()));
        // The check as a whole gives up after 3000 ms, a single device after 1000 ms. Tests that
        // want a particular time-out lower just one of the two.
        g_enableSliceCheck.store({ true, 3000 });
        g_sliceCheckDeviceTimeout.store(1000);
        CDeviceManagerProxy* proxy = CDeviceManagerProxy::shareInstance();
        proxy->setProgramPath(kBrenzosdk);
        proxy->setExitWaitTimeout(300);
        wrapper = std::make_unique<CCheckEnvWrapper>();
        QObject::connect(wrapper.get(), &CCheckEnvWrapper::signal_slinceCheckEnvResult, [this] { ++emitted; });
    }
    void TearDown() override
    {
        // The wrapper goes first, while the server and the home still exist; this also ends the
        // connection whose lambda uses the fixture. The configuration path and the limits are
        // global, so they are set again below, or later tests in this process would inherit short
        // limits and a path inside a deleted home.
        wrapper.reset();
        CConfigJson::setConfigPathForTest(QString());
        CConfigJson::PureInstance();
        g_enableSliceCheck.store({});
        g_sliceCheckDeviceTimeout.store(8000);
    }

    // A configuration whose "slicecheck" service is host (none when empty).
    void useService(const QString& host)
    {
        const QString path = home.path() + "/config.json";
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // With an empty host the file still holds a well-formed "service" object with another
        // entry, so the wrapper meets a missing address and not a broken configuration.
        file.write(host.isEmpty()
                ? QByteArray(R"({"version": "3.5.1", "service": {"learning": "http://x"}})")
                : QStringLiteral(R"({"version": "3.5.1", "service": {"slicecheck": "%1"}})").arg(host).toUtf8());
        // Closing writes the buffered text out before the configuration is pointed at it. A test
        // may call this again with the same path and new content, so setting the path alone would
        // not be enough.
        file.close();
        CConfigJson::setConfigPathForTest(path);
        CConfigJson::PureInstance();
    }

    // The overall results ("app_slice_check_all") as "status:message".
    QStringList overall() const
    {
        QStringList out;
        for (const OutboxEvent& e : outboxEvents("map", "app_slice_check_all"))
            out << e.fields.value("status") + ":" + e.fields.value("message");
        return out;
    }

    // Waits for the first result signal, then a while longer for a second one that must not come.
    void waitForTheEnd(int settleMs = 500)
    {
        // A failed ASSERT leaves only this helper, not the calling test, so callers check emitted
        // themselves. The 8000 ms lie well above the 3000 ms limit of a check.
        ASSERT_TRUE(waitFor([this] { return emitted > 0; }, 8000));
        spin(settleMs);
    }

    TempHome home;
    LocalServer server;
    std::unique_ptr<CCheckEnvWrapper> wrapper;
    int emitted = 0;
};

TEST_F(CheckEnvWrapperTest, AllDevicesPassingGiveStatusZeroAndOneSignal)
{
    GadrixScenarioFile scenario(kAllDevices);
    server.setReply("GET", kPath, show(true));
    EXPECT_TRUE(wrapper->slinceCheckEnv("s1", "c1", "Bearer t0ken"));
    waitForTheEnd();
    EXPECT_EQ(emitted, 1);
    EXPECT_FALSE(wrapper->isChecking());

    // Asserted, not just expected, because the first request is read next.
    ASSERT_EQ(server.requests().size(), 1u);
    const LocalServer::Request req = server.requests()[0];
    EXPECT_EQ(req.headers.find("Authorization")->second, "Bearer t0ken");
    EXPECT_EQ(req.headers.find("Content-Type")->second, "application/json");
    EXPECT_NE(req.query.find("app="), std::string::npos);

    // This prefix takes in the speaker, microphone, camera and overall events together, still in
    // file order, so their sequence can be checked too.
    const QList<OutboxEvent> events = outboxEvents("map", "app_slice_check_");
    QStringList seen;
    for (const OutboxEvent& e : events) {
        EXPECT_EQ(e.fields.value("class_id"), "c1");
        seen << e.fields.value("event_id") + "|" + e.fields.value("sender") + "|" + e.fields.value("status") + "|"
                + e.fields.value("message");
    }
    ASSERT_EQ(seen.size(), 5) << seen.join("\n").toStdString();
    EXPECT_EQ(seen[0], "app_slice_check_speaker|Built-in|2|ignore devices:NVIDIA X, ");
    EXPECT_EQ(seen[1], "app_slice_check_speaker|Built-in|0|open device suc! Built-in");
    // Microphone and camera both deliver after 100 ms, so either may report first. mid(2, 2) takes
    // entries 2 and 3, and the two checks accept them in both orders.
    EXPECT_TRUE(seen.mid(2, 2).contains("app_slice_check_micphone|Mic A|0|open device suc wait mic data suc! - Mic A"));
    EXPECT_TRUE(seen.mid(2, 2).contains("app_slice_check_camera|Cam A|0|open device suc wait cam data suc! - Cam A"));
    EXPECT_EQ(seen[4], "app_slice_check_all||0|dmprocess finished!");
    EXPECT_EQ(qosMessages("app_DMprocess_exit"), QStringList { "exit" });
    EXPECT_EQ(qosMessages("app_query_sCheck_ret").filter("sCheck will run!").size(), 1);
}

// One failing device is enough for overall status 1, even though microphone and speaker pass. The
// overall message is the same as after a full pass, so only the status tells the two apart.
TEST_F(CheckEnvWrapperTest, CameraFailingGivesStatusOne)
{
    GadrixScenarioFile scenario(R"({"microphones": [{"name": "Mic A", "dataAfterMs": 100}],
        "cameras": [{"name": "Cam A", "open": false}], "speakers": ["Built-in"]})");
    server.setReply("GET", kPath, show(true));
    EXPECT_TRUE(wrapper->slinceCheckEnv("s1", "c1", "a"));
    waitForTheEnd();
    EXPECT_EQ(emitted, 1);
    EXPECT_EQ(overall(), QStringList { "1:dmprocess finished!" });
    const QList<OutboxEvent> camera = outboxEvents("map", "app_slice_check_camera");
    ASSERT_EQ(camera.size(), 1);
    EXPECT_EQ(camera[0].fields.value("message"), "open device error!:Cam A");
}

// Without an address the call returns false at once, and the caller gets no signal to wait for.
// The second round shows that a refused call leaves no running check behind.
TEST_F(CheckEnvWrapperTest, NoServiceAddressOpensAtOnceEveryTime)
{
    useService(QString());
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(wrapper->slinceCheckEnv("s1", "c1", "a"));
        EXPECT_FALSE(wrapper->isChecking());
    }
    const QStringList ret = qosMessages("app_query_sCheck_ret");
    ASSERT_EQ(ret.size(), 2);
    // Only the start is compared, since a measured duration follows.
    EXPECT_TRUE(ret[1].startsWith("sCheck will not work(host is empty)! durtion:"));
    spin(100);
    EXPECT_EQ(emitted, 0);
    EXPECT_TRUE(server.requests().empty());
}

// Here the call returns true, because the service has to be asked first, and the end comes through
// the signal. No child and no local server are created for a negative answer.
TEST_F(CheckEnvWrapperTest, NoCheckNeededGivesOneSignalAndNoChild)
{
    server.setReply("GET", kPath, show(false));
    EXPECT_TRUE(wrapper->slinceCheckEnv("s1", "c1", "a"));
    waitForTheEnd(300);
    EXPECT_EQ(emitted, 1);
    EXPECT_EQ(CDeviceManagerProxy::shareInstance()->childProcessId(), 0);
    EXPECT_TRUE(qosMessages("app_createDMLocalServer").isEmpty());
    EXPECT_EQ(qosMessages("app_query_sCheck_ret").filter("sCheck will not work(not need check!)!").size(), 1);
    EXPECT_TRUE(overall().isEmpty());
}

TEST_F(CheckEnvWrapperTest, ServiceFailuresGiveTheNetworkErrorAndOneSignal)
{
    struct Case
    {
        const char* name;
        int status;
        std::string body;
        QString text;
    };
    // The first body would ask for a check, so the HTTP status alone has to reject it. The second
    // is valid JSON with status 200, but an array, hence error 0 and httpCode 200 in its message.
    // The order of the cases matters: the first text is the beginning of the second, so after a
    // swap it would match two messages.
    const std::vector<Case> cases {
        { "http 500", 500, R"({"data":{"silentDetectionShow":true}})", "sCheck will not work(network error--error:" },
        { "no JSON object", 200, "[true]", "sCheck will not work(network error--error:0 httpCode:200)!" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Wrapper and outbox carry over from case to case; only the signal count starts again.
        emitted = 0;
        LocalServer::Reply r;
        r.status = c.status;
        r.body = c.body;
        server.setReply("GET", kPath, r);
        EXPECT_TRUE(wrapper->slinceCheckEnv("s1", "c1", "a"));
        waitForTheEnd(200);
        EXPECT_EQ(emitted, 1);
        EXPECT_EQ(qosMessages("app_query_sCheck_ret").filter(c.text).size(), 1);
    }
    EXPECT_TRUE(qosMessages("app_createDMLocalServer").isEmpty());
}

TEST_F(CheckEnvWrapperTest, UnreachableServerGivesTheNetworkErrorAndOneSignal)
{
    int port = 0;
    {
        // Starting and destroying a server yields a port that was in use a moment ago and now has
        // no listener.
        LocalServer gone;
        ASSERT_TRUE(gone.start());
        port = gone.port();
    }
    useService(QString("http://127.0.0.1:%1").arg(port));
    EXPECT_TRUE(wrapper->slinceCheckEnv("s1", "c1", "a"));
    waitForTheEnd(200);
    EXPECT_EQ(emitted, 1);
    const QStringList errors = qosMessages("app_query_sCheck_ret").filter("sCheck will not work(network error--error:");
    ASSERT_EQ(errors.size(), 1);
    // A failed connection has a non-zero error code, unlike an unusable answer with status 200,
    // which is reported with error 0.
    EXPECT_FALSE(errors[0].startsWith("sCheck will not work(network error--error:0 "));
}

TEST_F(CheckEnvWrapperTest, StallingServerTimesOutAsNetworkAndItsLateAnswerOpensNothingMore)
{
    g_enableSliceCheck.store({ true, 200 });
    server.setReply("GET", kPath, show(false, 700));
    bool secondCall = true;
    // The timer fires only while events are processed, and secondCall is read straight after the
    // first call returns. The test therefore relies on slinceCheckEnv running the event loop while
    // it waits for the service. secondCall starts as true so that a timer that never fired fails
    // the test as well.
    QTimer::singleShot(50, [&] { secondCall = wrapper->slinceCheckEnv("s1", "c1", "a"); });
    EXPECT_TRUE(wrapper->slinceCheckEnv("s1", "c1", "a"));
    // A call while the check runs is refused and changes nothing.
    EXPECT_FALSE(secondCall);
    EXPECT_EQ(qosMessages("app_ui_log").filter("sCheck ignore because cheking!").size(), 1);
    waitForTheEnd(200);
    EXPECT_EQ(emitted, 1);
    // Status 4 is a time-out, and the word in brackets names the stage: "network" while waiting
    // for the service, "checking" once the child was started.
    EXPECT_EQ(overall(), QStringList { "4:sCheck checking time out(network)!" });
    EXPECT_EQ(server.requests().size(), 1u);
}

// A good answer without silentDetectionShow is neither a yes nor a no and is not reported as a
// network error. Only the 200 ms limit ends the check, with the same result as for a stalled
// server.
TEST_F(CheckEnvWrapperTest, EmptyDataEndsAtTheTimeOut)
{
    g_enableSliceCheck.store({ true, 200 });
    LocalServer::Reply r;
    r.body = R"({"code":0,"data":{}})";
    server.setReply("GET", kPath, r);
    EXPECT_TRUE(wrapper->slinceCheckEnv("s1", "c1", "a"));
    waitForTheEnd(200);
    EXPECT_EQ(emitted, 1);
    EXPECT_EQ(overall(), QStringList { "4:sCheck checking time out(network)!" });
}

// The child starts but its device manager refuses to initialise. That gives overall status 2,
// distinct from the 1 of a failed device and the 4 of a time-out.
TEST_F(CheckEnvWrapperTest, FailingDeviceManagerIsACrash)
{
    GadrixScenarioFile scenario(R"({"init": false})");
    server.setReply("GET", kPath, show(true));
    EXPECT_TRUE(wrapper->slinceCheckEnv("s1", "c1", "a"));
    waitForTheEnd();
    EXPECT_EQ(emitted, 1);
    EXPECT_EQ(overall(), QStringList { "2:dmprocess crashed!" });
    EXPECT_EQ(qosMessages("app_DMprocess_exit"), QStringList { "crash" });
}

TEST_F(CheckEnvWrapperTest, ChildThatNeverConnectsGivesOneSignalForTheTimeOutAndTheKilledChild)
{
    // Starts, but never connects.
    const QString fake = home.path() + "/silent-child.sh";
    QFile script(fake);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // exec replaces the shell, so the process that gets killed is the sleeping one and none is
    // left over. Its 20 seconds far exceed the 400 ms limit, so it cannot end by itself first.
    script.write("#!/bin/sh\nexec sleep 20\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    CDeviceManagerProxy::shareInstance()->setProgramPath(fake);
    g_enableSliceCheck.store({ true, 400 });
    server.setReply("GET", kPath, show(true));
    EXPECT_TRUE(wrapper->slinceCheckEnv("s1", "c1", "a"));
    // 600 ms is longer than the 300 ms exit wait from SetUp, so the killed child's end has arrived
    // before the outbox is read.
    waitForTheEnd(600);
    EXPECT_EQ(emitted, 1);
    EXPECT_EQ(overall(), QStringList { "4:sCheck checking time out(checking)!" });
    EXPECT_EQ(qosMessages("app_ui_log").filter("dmProcess is not running!").size(), 1);
    // The killed child's end still arrives and is reported, without a second signal.
    EXPECT_EQ(qosMessages("app_DMprocess_exit"), QStringList { "exit" });
}

TEST_F(CheckEnvWrapperTest, DeviceTimeOutsAndSecondCheckInARow)
{
    // The microphone with dataAfterMs -1 never delivers and fails at 150 ms, while the camera
    // delivers after 20 ms and passes. The check itself stays within its 3000 ms, so the overall
    // status is 1 and not 4.
    g_sliceCheckDeviceTimeout.store(150);
    GadrixScenarioFile scenario(R"({"microphones": [{"name": "Mic", "dataAfterMs": -1}],
        "cameras": [{"name": "Cam", "dataAfterMs": 20}], "speakers": ["Out"]})");
    server.setReply("GET", kPath, show(true));
    EXPECT_TRUE(wrapper->slinceCheckEnv("s1", "c1", "a"));
    waitForTheEnd(300);
    EXPECT_EQ(emitted, 1);
    EXPECT_EQ(overall(), QStringList { "1:dmprocess finished!" });
    const QList<OutboxEvent> mic = outboxEvents("map", "app_slice_check_micphone");
    ASSERT_EQ(mic.size(), 1);
    EXPECT_EQ(mic[0].fields.value("status"), "1");

    // The next check runs in a new child, its ids percent-encoded in the path.
    server.setReply("GET", "/api/noncore/v1/student/s 2/class/c?2/silentDetectionInfo", show(true));
    EXPECT_TRUE(wrapper->slinceCheckEnv("s 2", "c?2", "a"));
    // emitted is still 1 from the first check, so waitForTheEnd would return at once here; the
    // wait has to be for exactly 2.
    ASSERT_TRUE(waitFor([this] { return emitted == 2; }, 8000));
    spin(300);
    EXPECT_EQ(emitted, 2);
    EXPECT_EQ(overall().size(), 2);
    // The server shows the path decoded. Had the question mark been sent unencoded, it would have
    // begun the query and cut the path off after "c".
    EXPECT_NE(server.requests().back().path.find("/student/s 2/class/c?2/"), std::string::npos);
}

} // namespace
