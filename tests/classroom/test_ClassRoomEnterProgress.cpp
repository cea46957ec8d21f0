// The enter progress after the room authorization: core messages, the initialisation time-out, the stopping rule,
// a repeated user information and the SDK child's crashes.
#include "ClassRoomEntryFixture.h"
#include "OrvaleSdkProcessCrashCBEvent.h"
#include "Orvale_AuthInfoFetchedEvent.h"

#include <QElapsedTimer>
#include <QSignalSpy>

using signallingtest::DebugCapture;
using signallingtest::waitUntil;

namespace {

constexpr int InitTimeoutMs = 600; // 60000 ms at the fixture's delay factor

} // namespace

class ClassRoomEnterProgress : public ClassRoomEntryFixture
{
protected:
    // A screen whose core is being initialised on the line (the timer runs).
    void coreStarting(NaClassType line)
    {
        newRoom();
        room->setLineType(line);
        room->InitOrvale(QStringLiteral("{}"));
    }
    void postRoomInfo(const QString& nickname)
    {
        auto* event = new Orvale_AuthInfoFetchedEvent;
        event->room.nickname = nickname;
        event->room.roomVideo = true;
        event->serverTime = QDateTime::fromMSecsSinceEpoch(now + 5000);
        QCoreApplication::postEvent(room.get(), event);
        signallingtest::deliverPosted();
    }
};

TEST_F(ClassRoomEnterProgress, CoreFailuresReportTheirCodesAndLogLines)
{
    const struct
    {
        const char* type;
        const char* logLine;
        int code;
    } cases[] = {
        { "CORE_INIT_FAIL", "CORE_INIT_FAIL", 102 },
        { "SELECT_SERVER_FAIL", "BRENZO_SERVER_SELECTION_FAIL", 103 },
        { "BRENZO_ENTER_ROOM_FAIL", "BRENZO_ENTER_ROOM_FAIL", 104 },
    };
    for (const auto& c : cases) {
        for (NaClassType line : { NA_CLASS_TYPE_DBY, NA_CLASS_TYPE_OWN }) {
            SCOPED_TRACE(std::string(c.type) + (line == NA_CLASS_TYPE_OWN ? " own" : " vendor"));
            coreStarting(line);
            DebugCapture debug;
            coreMessage(c.type);
            ASSERT_EQ(results.size(), 1u);
            EXPECT_FALSE(results[0].success);
            EXPECT_EQ(results[0].code, line == NA_CLASS_TYPE_OWN ? c.code + 100 : c.code);
            EXPECT_EQ(results[0].message, "进入房间失败");
            EXPECT_TRUE(debug.contains(QString::fromLatin1(c.logLine)));
            EXPECT_FALSE(room->initTimerRunning());
        }
    }
    // Other types only leave a debug line.
    coreStarting(NA_CLASS_TYPE_DBY);
    DebugCapture debug;
    coreMessage("CORE_DESTROY_SUCCESS");
    EXPECT_TRUE(results.empty());
    EXPECT_TRUE(debug.contains("OnAppCoreCommonCBEvent : msg ="));
}

TEST_F(ClassRoomEnterProgress, TimeOutsTellWhereTheEntryStopped)
{
    // The own line waiting for the signalling user information: 150 + 100. The endpoint refuses connections.
    answer(200, roomAuthBody("parlix://127.0.0.1:1/room/r?roomId=r&uid=7&nickname=M"));
    room->BeginEnterClassRoom("1v1", "7", "42", "auth");
    ASSERT_TRUE(waitUntil([&] { return room->enterStep() == 1; }));
    EXPECT_TRUE(room->initTimerRunning());
    ASSERT_TRUE(waitForResults(1, 3000));
    EXPECT_EQ(results[0].code, 250);
    EXPECT_EQ(results[0].message, "Orvale 初始化超时");
    EXPECT_FALSE(room->initTimerRunning());

    // Core ready, then the room information: the room's start times out with 153 (253 on the own line).
    for (NaClassType line : { NA_CLASS_TYPE_DBY, NA_CLASS_TYPE_OWN }) {
        coreStarting(line);
        coreMessage("CORE_INIT_SUCCESS");
        EXPECT_EQ(room->enterStep(), line == NA_CLASS_TYPE_OWN ? 4 : 3);
        postRoomInfo("小明");
        EXPECT_EQ(room->enterStep(), 4);
        EXPECT_EQ(room->classInfo().alias, "小明");
        EXPECT_TRUE(room->classInfo().roomVideo);
        EXPECT_EQ(room->serverTimeOffset(), 5000);
        ASSERT_TRUE(waitForResults(1, 3000));
        EXPECT_EQ(results[0].code, line == NA_CLASS_TYPE_OWN ? 253 : 153);
    }

    // Step 0 (no step reached) gives 105, 205 on the own line.
    for (NaClassType line : { NA_CLASS_TYPE_DBY, NA_CLASS_TYPE_OWN }) {
        coreStarting(line); // InitOrvale alone leaves the step at 0
        ASSERT_TRUE(waitForResults(1, 3000));
        EXPECT_EQ(results[0].code, line == NA_CLASS_TYPE_OWN ? 205 : 105);
    }

    // In class a time-out reports nothing and only stops the timer.
    coreStarting(NA_CLASS_TYPE_DBY);
    coreMessage("ENTER_ROOM_SUCCESS");
    ASSERT_EQ(results.size(), 1u);
    room->InitOrvale(QStringLiteral("{}"));
    ASSERT_TRUE(room->initTimerRunning());
    DebugCapture debug;
    ASSERT_TRUE(waitUntil([&] { return !room->initTimerRunning(); }, 3000));
    EXPECT_TRUE(debug.contains("BRENZO_ORVALE_INIT_TIMEOUT"));
    EXPECT_EQ(results.size(), 1u);
}

TEST_F(ClassRoomEnterProgress, ASlowSignallingEntryLeavesTheRestOfTheTimeOutToTheCore)
{
    answer(200, roomAuthBody("parlix://127.0.0.1:1/room/r?roomId=r&uid=7&nickname=M"));
    room->BeginEnterClassRoom("1v1", "7", "42", "auth");
    ASSERT_TRUE(waitUntil([&] { return room->enterStep() == 1; }));
    // The user information arrives after five sixths of the time-out.
    ASSERT_FALSE(waitUntil([&] { return !results.empty(); }, InitTimeoutMs * 5 / 6));
    QElapsedTimer clock;
    clock.start();
    postUserInfo(R"({"authInfo":{"userId":"7"}})");
    EXPECT_EQ(room->enterStep(), 2);
    ASSERT_EQ(proxy.named("initCore").size(), 1);
    ASSERT_TRUE(waitForResults(1, 3000));
    EXPECT_EQ(results[0].code, 251);
    // The first time-out's rest (a sixth), not a whole new one after the user information.
    EXPECT_LT(clock.elapsed(), InitTimeoutMs);
}

TEST_F(ClassRoomEnterProgress, WhileStoppingOnlyTheEnterEventsAreHandled)
{
    room->setLineType(NA_CLASS_TYPE_OWN);
    room->setStopping(true);
    auto* star = new StarEvent;
    star->added = true;
    QCoreApplication::postEvent(room.get(), star);
    postCore("CORE_INIT_FAIL");
    EXPECT_EQ(room->starNum(), 0);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].code, 202);
    EXPECT_FALSE(room->isStopping()); // the leave after the failure cleared it
}

TEST_F(ClassRoomEnterProgress, ASecondUserInformationInClassRefreshesWithoutANewCore)
{
    room->setLineType(NA_CLASS_TYPE_OWN);
    postUserInfo(R"({"authInfo":{"nickname":"小明"}})");
    ASSERT_EQ(proxy.named("initCore").size(), 1);
    EXPECT_EQ(room->enterStep(), 2);
    coreMessage("CORE_INIT_SUCCESS");
    coreMessage("ENTER_ROOM_SUCCESS");
    ASSERT_TRUE(room->isInClass());
    EXPECT_EQ(results.back().code, 100);

    QSignalSpy refreshed(room.get(), &ClassRoom::signal_leaveClassResultForRefresh);
    postUserInfo(R"({"authInfo":{"nickname":"小明"}})");
    EXPECT_EQ(refreshed.count(), 1);
    EXPECT_EQ(proxy.named("initCore").size(), 1);
    EXPECT_FALSE(room->isInClass());
}

TEST_F(ClassRoomEnterProgress, TheThirdCrashOfTheRunLeaves)
{
    // Each crash in a screen of its own: the count belongs to the run of the program.
    for (int crash = 1; crash <= 3; ++crash) {
        SCOPED_TRACE(crash);
        newRoom();
        room->setLineType(NA_CLASS_TYPE_DBY);
        QSignalSpy refreshed(room.get(), &ClassRoom::signal_leaveClassResultForRefresh);
        QSignalSpy crashed(room.get(), &ClassRoom::signal_leaveClassResultForOrvaleSDKCrash);
        const int stops = proxy.named("stopRoom").size();
        QCoreApplication::postEvent(room.get(), new OrvaleSdkProcessCrashCBEvent);
        QCoreApplication::sendPostedEvents(room.get(), 0); // the crash only; the reaction is queued after it
        EXPECT_EQ(refreshed.count() + crashed.count(), 0);
        signallingtest::deliverPosted();
        EXPECT_EQ(refreshed.count(), crash < 3 ? 1 : 0);
        EXPECT_EQ(crashed.count(), crash < 3 ? 0 : 1);
        EXPECT_EQ(proxy.named("stopRoom").size(), stops + 1);
    }
}
