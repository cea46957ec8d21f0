/*
 * Drives the wrapper's static Init, EnterRoom, LeaveRoom and Uninit in right and wrong orders,
 * without an endpoint, and checks the analytics texts, the registered receiver and whether a
 * client exists. Receiver and client have separate lives: Init sets both, LeaveRoom drops the
 * client but keeps the receiver, and Uninit clears both. EnterRoom, LeaveRoom and Uninit refuse an
 * object other than the registered receiver. The state is static, so it has to be returned to idle
 * between tests. Later tests cover callbacks after Uninit, the fill data's lifetime and calls from
 * a second thread.
 */
#include "ChatMsgInfoEvent.h"
#include "ClassInfo.h"
#include "ParlixSDkWrapper.h"
#include "SignallingTestSupport.h"
#include "TempHome.h"

#include "CLocalLog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

using namespace signallingtest;

class ParlixLifecycle : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Whatever a test left registered is released, so every test starts idle.
        ParlixSDkWrapper::Uninit(ParlixSDkWrapper::receiver());
        CLocalLog::PureInstance();
    }

    TempHome home;
    EventRecorder a;
    EventRecorder b;
};

// A call sequence and the complete list of messages it must leave under one event id, in order.
// steps gets the receiver to register first and a second object for the mismatching calls.
struct RefusalCase
{
    const char* name;
    std::function<void(QObject*, QObject*)> steps;
    const char* eventId;
    QStringList expected;
};

TEST_F(ParlixLifecycle, SequencesGiveTheRefusalTexts)
{
    // Nothing connects to this address: both EnterRoom calls in the cases below are refused.
    const std::string address = "parlix://127.0.0.1:9/room/1?uid=1";
    const RefusalCase cases[] = {
        { "uninit before init", [](QObject*, QObject*) { ParlixSDkWrapper::Uninit(nullptr); }, "app_call_s_uninit",
            { "parlix_sdk has not inited, ignore!" } },
        { "init twice",
            [](QObject* r, QObject*) {
                ParlixSDkWrapper::Init(r);
                ParlixSDkWrapper::Init(r);
            },
            "app_call_s_init", { "parlixSDK created!", "parlix_sdk has inited, ignore!" } },
        { "enter with another receiver",
            [&](QObject* r, QObject* other) {
                ParlixSDkWrapper::Init(r);
                EXPECT_FALSE(ParlixSDkWrapper::EnterRoom(other, address));
            },
            "app_call_s_enterroom", { "ParlixSDkWrapper: object changed, EnterRoom ignore!" } },
        { "leave, init, enter without uninit",
            [&](QObject* r, QObject*) {
                ParlixSDkWrapper::Init(r);
                ParlixSDkWrapper::LeaveRoom(r);
                // The leave dropped the client but left the receiver registered, so this Init
                // creates no new client and EnterRoom is refused.
                ParlixSDkWrapper::Init(r);
                EXPECT_FALSE(ParlixSDkWrapper::EnterRoom(r, address));
            },
            "app_call_s_enterroom", { "parlix_sdk has not inited, enter failed!" } },
        { "leave with another receiver, then twice",
            [](QObject* r, QObject* other) {
                ParlixSDkWrapper::Init(r);
                ParlixSDkWrapper::LeaveRoom(other);
                ParlixSDkWrapper::LeaveRoom(r);
                ParlixSDkWrapper::LeaveRoom(r);
            },
            "app_call_s_leaveroom",
            { "ParlixSDkWrapper: object changed, LeaveRoom ignore!", "call leaveroom", "SDK is nullptr, ignore!" } },
        { "uninit with another receiver, then after leave",
            [](QObject* r, QObject* other) {
                ParlixSDkWrapper::Init(r);
                ParlixSDkWrapper::Uninit(other);
                ParlixSDkWrapper::LeaveRoom(r);
                // Uninit reports under the leave id too: the client went with LeaveRoom, so this
                // call adds "SDK is nullptr, ignore!".
                ParlixSDkWrapper::Uninit(r);
            },
            "app_call_s_leaveroom", { "call leaveroom", "SDK is nullptr, ignore!" } },
    };
    for (const RefusalCase& c : cases) {
        // Each case gets its own home, so qosMessages returns just what this case wrote. Uninit
        // and PureInstance run before it goes out of scope at the end of the round.
        TempHome caseHome;
        c.steps(&a, &b);
        EXPECT_EQ(qosMessages(c.eventId), c.expected) << c.name;
        ParlixSDkWrapper::Uninit(ParlixSDkWrapper::receiver());
        EXPECT_EQ(ParlixSDkWrapper::receiver(), nullptr) << c.name;
        EXPECT_FALSE(ParlixSDkWrapper::hasClient()) << c.name;
        CLocalLog::PureInstance();
    }
}

TEST_F(ParlixLifecycle, UninitWithAnotherReceiverKeepsTheRegistration)
{
    ParlixSDkWrapper::Init(&a);
    ParlixSDkWrapper::Uninit(&b);
    EXPECT_EQ(qosMessages("app_call_s_uninit"), QStringList { "ParlixSDkWrapper: object changed, Uninit ignore!" });
    EXPECT_EQ(ParlixSDkWrapper::receiver(), &a);
    EXPECT_TRUE(ParlixSDkWrapper::hasClient());

    // After a leave a new room needs Uninit first; the receiver stays registered until then.
    ParlixSDkWrapper::LeaveRoom(&a);
    // Init takes over the new receiver although it creates no client.
    ParlixSDkWrapper::Init(&b);
    EXPECT_EQ(ParlixSDkWrapper::receiver(), &b);
    EXPECT_FALSE(ParlixSDkWrapper::hasClient());
    ParlixSDkWrapper::Uninit(&b);
    EXPECT_EQ(ParlixSDkWrapper::receiver(), nullptr);
}

TEST_F(ParlixLifecycle, SendersWithoutClientReportTheirFailure)
{
    // No Init has run, so each sender must report its own text under its own event id.
    ClassInfo info;
    ParlixSDkWrapper::SendChatMsg(info, "hi");
    ParlixSDkWrapper::SendPPTDrawLineJson(info, "1,2");
    ParlixSDkWrapper::SendDWCStatus(info, "status", "{}");
    EXPECT_EQ(qosMessages("app_call_s_sendchat"), QStringList { "parlix_sdk has not inited, send chat msg failed" });
    EXPECT_EQ(qosMessages("app_call_s_sendline"), QStringList { "parlix_sdk has not inited, send draw line failed" });
    EXPECT_EQ(
        qosMessages("app_call_s_senddwcstatus"), QStringList { "parlix_sdk has not inited, send dwc status failed" });
}

TEST_F(ParlixLifecycle, NothingIsPostedAfterUninit)
{
    std::string chat = R"({"msgid":"203","msg":{"msgtype":"1","role":"1","data":"hello"}})";
    ParlixSDkWrapper::Init(&a);
    ParlixSDkWrapper::ParlixSDKRecvCallback(chat);
    ParlixSDkWrapper::Uninit(&a);
    ParlixSDkWrapper::ParlixSDKRecvCallback(chat);
    EXPECT_FALSE(ParlixSDkWrapper::NotifySignalCallback(new ChatMsgInfoEvent));
    deliverPosted();
    // One entry: the message received before Uninit still arrives, the same one received after it
    // posts nothing.
    EXPECT_EQ(a.summaries(9010), QStringList { "1:hello" });
}

TEST_F(ParlixLifecycle, FillDataIsKeptUntilTheNextInitEnterOrLeave)
{
    DebugCapture debug;
    // 19 bytes: 14 of JSON, the NUL and 4 of "tail". fromUtf8 with a length keeps the NUL, and the
    // callback's text ends there.
    ParlixSDkWrapper::setParlixSDKFillDataCallbackString(QString::fromUtf8("{\"extend\":\"x\"}\0tail", 19));
    EXPECT_EQ(ParlixSDkWrapper::ParlixSDKFillDataCallback(), R"({"extend":"x"})");
    EXPECT_TRUE(debug.contains("-fillDataCallback"));

    ParlixSDkWrapper::Init(&a);
    EXPECT_EQ(ParlixSDkWrapper::ParlixSDKFillDataCallback(), "");
    ParlixSDkWrapper::setParlixSDKFillDataCallbackString("kept");
    ParlixSDkWrapper::Init(&a); // already created: nothing cleared
    EXPECT_EQ(ParlixSDkWrapper::ParlixSDKFillDataCallback(), "kept");
    ParlixSDkWrapper::EnterRoom(&b, "parlix://127.0.0.1:9/"); // refused before clearing
    EXPECT_EQ(ParlixSDkWrapper::ParlixSDKFillDataCallback(), "kept");
    // A leave by the registered receiver clears the text; the refused call with b above did not.
    ParlixSDkWrapper::LeaveRoom(&a);
    EXPECT_EQ(ParlixSDkWrapper::ParlixSDKFillDataCallback(), "");
}

// A second thread plays the framework and calls back without pause while the main thread registers
// and releases 50 receivers, so calls can land before, during and after Init and Uninit.
TEST_F(ParlixLifecycle, CallbacksOnAFrameworkThreadRaceUninitSafely)
{
    std::atomic<bool> stop { false };
    std::thread framework([&stop] {
        std::string chat = R"({"msgid":"203","msg":{"msgtype":"1","role":"1","data":"x"}})";
        std::string star = R"({"msgid":"203","msg":{"msgtype":"4","data":"sendStar"}})";
        while (!stop.load()) {
            ParlixSDkWrapper::ParlixSDKRecvCallback(chat);
            ParlixSDkWrapper::ParlixSDKRecvCallback(star);
            ParlixSDkWrapper::setParlixSDKFillDataCallbackString("f");
            ParlixSDkWrapper::ParlixSDKFillDataCallback();
        }
    });
    for (int round = 0; round < 50; ++round) {
        // A heap object per round, so a post made after Uninit would hit a destroyed receiver.
        // Destroying a QObject removes the events still queued for it.
        auto classroom = std::make_unique<EventRecorder>();
        ParlixSDkWrapper::Init(classroom.get());
        deliverPosted();
        ParlixSDkWrapper::Uninit(classroom.get());
        // Once Uninit returned nothing more reaches this receiver, so it may go at once.
        classroom.reset();
        deliverPosted();
    }
    // The thread's loop ends through this flag alone, so it is set before join(), which would
    // otherwise wait forever.
    stop = true;
    framework.join();
    deliverPosted();
    EXPECT_EQ(ParlixSDkWrapper::receiver(), nullptr);
}
