/*
 * Runs the signalling wrapper against a live SignallingEndpoint and checks both sides: events
 * recorded by the receiver, messages received by the endpoint, analytics and debug lines. The
 * fixture starts the endpoint, enter() registers the receiver with Init and then calls EnterRoom,
 * and replies arrive asynchronously. So a test waits for a late event, drains the posted ones and
 * then compares exact type lists. Room state is set on the endpoint before entering, because entry
 * sends it as a snapshot. LeaveRoom and Uninit come before a second Init.
 */
#include "CLocalLog.h"
#include "ClassInfo.h"
#include "ParlixSDkWrapper.h"
#include "SignallingEndpoint.h"
#include "SignallingTestSupport.h"
#include "TempHome.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace signallingtest;

// The signalling wrapper over our framework against the demo school's endpoint on 127.0.0.1.
class ParlixEndpoint : public ::testing::Test
{
protected:
    // One quick reconnect attempt lets the drop tests reach their final close soon. The variables
    // are set before a test creates a client. If the endpoint does not start, the fatal failure
    // here keeps the test body from running.
    void SetUp() override
    {
        ::setenv("LUMO_PARLIX_RECONNECT_ATTEMPTS", "1", 1);
        ::setenv("LUMO_PARLIX_RECONNECT_INTERVAL_MS", "20", 1);
        ASSERT_TRUE(endpoint.start());
        info.userId = "u-42";
        info.classroom = "room-7";
        info.alias = "Mia";
    }
    void TearDown() override
    {
        // Uninit ignores an object other than the registered one, so the current receiver is
        // passed. It runs before the endpoint stops and before the fixture's receiver is
        // destroyed.
        ParlixSDkWrapper::Uninit(ParlixSDkWrapper::receiver());
        endpoint.stop();
        ::unsetenv("LUMO_PARLIX_RECONNECT_ATTEMPTS");
        ::unsetenv("LUMO_PARLIX_RECONNECT_INTERVAL_MS");
        CLocalLog::PureInstance();
    }

    // True means just that the wrapper accepted the call. EnterRoom returns true even with the
    // endpoint stopped, and the failure comes later through the callbacks.
    bool enter()
    {
        ParlixSDkWrapper::Init(&receiver);
        return ParlixSDkWrapper::EnterRoom(&receiver, endpoint.roomAddress("room-7", "u-42", "Mia"));
    }

    // Counts all events of the type since the recorder was last cleared. Waiting for a second one
    // therefore needs count 2; another wait for 1 would succeed at once.
    bool waitForType(int type, int count = 1)
    {
        return waitUntil([&] { return receiver.summaries(type).size() >= count; });
    }

    TempHome home;
    SignallingEndpoint endpoint;
    EventRecorder receiver;
    ClassInfo info;
};

TEST_F(ParlixEndpoint, EnterSendAndLeave)
{
    endpoint.editRoom("room-7", [](SignallingRoom& room) {
        room.setSlide("lesson-1", 2, 3);
        room.addChat(1, "welcome");
        room.addStroke("10,20,30,40", "red");
    });
    ASSERT_TRUE(enter());
    ASSERT_TRUE(endpoint.waitForEnters(1, 3000));
    const QJsonObject config = QJsonDocument::fromJson(QByteArray::fromStdString(endpoint.enterConfigs()[0])).object();
    EXPECT_EQ(config.keys(), QStringList { "url" });
    EXPECT_EQ(config.value("url").toString().toStdString(), endpoint.roomAddress("room-7", "u-42", "Mia"));

    // User information first (the classroom goes on to the SDK), then the room's snapshot.
    ASSERT_TRUE(waitForType(9007, 2));
    const std::vector<int> types = receiver.types();
    EXPECT_EQ(types, (std::vector<int> { 9000, 9009, 9002, 9010, 9007, 9007 }));
    EXPECT_TRUE(receiver.summaries(9000)[0].contains(R"("userId":"u-42")"));
    EXPECT_EQ(receiver.summaries(9009), QStringList { "lesson-1,2,3" });
    // A stroke from the snapshot gives false here, a live one in the lesson test gives true. The
    // flat path 10,20,30,40 comes out as the points 10,20 and 30,40.
    EXPECT_EQ(receiver.summaries(9002), QStringList { "false;10,20 30,40" });
    EXPECT_EQ(receiver.summaries(9010), QStringList { "1:welcome" });
    EXPECT_EQ(receiver.summaries(9007), (QStringList { "Anna,t-1001,1,online", "Mia,u-42,2,online" }));

    // The student's messages reach the teacher's side; courseware status comes back as history.
    ParlixSDkWrapper::SendChatMsg(info, "hello teacher");
    ParlixSDkWrapper::SendPPTDrawLineJson(info, "1,2,3,4");
    ParlixSDkWrapper::SendDWCStatus(info, "statusSet", R"({"page":1})");
    // Sending is asynchronous, so all three messages must have arrived before sent[0] is taken as
    // the chat.
    ASSERT_TRUE(endpoint.waitForReceived(3, 3000));
    const std::vector<std::string> sent = endpoint.receivedMessages();
    const QJsonObject chat = QJsonDocument::fromJson(QByteArray::fromStdString(sent[0])).object();
    EXPECT_EQ(chat.value("msgid").toString(), "203");
    EXPECT_EQ(chat.value("msg").toObject().value("data").toString(), "hello teacher");
    EXPECT_EQ(chat.value("roomid").toString(), "room-7");
    EXPECT_EQ(qosMessages("app_call_s_sendchat"), QStringList { QString::fromStdString(sent[0]) });
    ASSERT_TRUE(waitForType(9113));
    EXPECT_TRUE(receiver.summaries(9113)[0].endsWith(R"(;{"page":1})"));

    // Live messages of the teacher.
    endpoint.sendTeacherMessage("4", "sendStar");
    endpoint.sendMessage(R"({"msgid":"400","msg":{}})");
    // Messages keep their order: once the 9016 of the second message is here, the star sent before
    // it has been handled, so 9006 needs no wait of its own.
    ASSERT_TRUE(waitForType(9016));
    EXPECT_EQ(receiver.summaries(9006), QStringList { "added" });

    ParlixSDkWrapper::LeaveRoom(&receiver);
    ParlixSDkWrapper::Uninit(&receiver);
    EXPECT_TRUE(waitUntil([&] { return endpoint.connectionCount() == 0; }));
    const std::size_t before = receiver.events.size();
    endpoint.sendTeacherMessage("1", "too late");
    deliverPosted();
    EXPECT_EQ(receiver.events.size(), before);
}

TEST_F(ParlixEndpoint, HistoryOnEnterAndRejectedUserInformation)
{
    endpoint.setEnterReplies(true, false);
    endpoint.setUserInfoCode(3);
    // The document name decides the event: "lesson-1" gave 9009 in the test above, while
    // "quiz.json" through the same setSlide gives 9111.
    endpoint.editRoom("room-7", [](SignallingRoom& room) { room.setSlide("quiz.json", 0, 0); });
    ASSERT_TRUE(enter());
    ASSERT_TRUE(waitForType(9007));
    deliverPosted();
    EXPECT_EQ(receiver.types(), (std::vector<int> { 9111, 9007 })); // no 9000, no student from the history
    EXPECT_EQ(qosMessages("app_parlix_sdk_userInfo").value(1), "ignore!");
}

TEST_F(ParlixEndpoint, AddressQueryWithTokenStaysOutOfAnalytics)
{
    ParlixSDkWrapper::Init(&receiver);
    const std::string address = endpoint.roomAddress("r", "u", "n") + "&token=SECRET";
    ASSERT_TRUE(ParlixSDkWrapper::EnterRoom(&receiver, address));
    ASSERT_TRUE(endpoint.waitForEnters(1, 3000));
    const QStringList reports = qosMessages("app_call_s_enterroom");
    ASSERT_EQ(reports.size(), 1);
    // The whole query is cut from the reported url, not just the token, so the url ends at
    // /room/r.
    EXPECT_EQ(
        reports[0], QStringLiteral(R"(call enterroom :{"url":"parlix://127.0.0.1:%1/room/r"})").arg(endpoint.port()));
    // The endpoint still got the whole address.
    EXPECT_NE(endpoint.enterConfigs()[0].find("token=SECRET"), std::string::npos);
}

TEST_F(ParlixEndpoint, DroppedConnectionIsReportedRetriedAndClosed)
{
    DebugCapture debug;
    ASSERT_TRUE(enter());
    ASSERT_TRUE(waitForType(9000));

    endpoint.dropConnections();
    // Reported as an error, retried once (the endpoint takes the student back in), then entered again.
    ASSERT_TRUE(waitForType(9000, 2));
    EXPECT_TRUE(debug.contains("-errCallback:connection lost"));
    EXPECT_TRUE(debug.contains("-reconnectCallback:reconnecting"));
    EXPECT_FALSE(debug.contains("-closeCallback"));
    EXPECT_EQ(endpoint.enterConfigs().size(), 2u);

    // With the endpoint gone the one retry fails too and the session closes.
    endpoint.stop();
    EXPECT_TRUE(waitUntil([&] { return debug.contains("-closeCallback"); }));
    // The first loss was reported as "connection lost"; "cannot connect" needs a new attempt
    // against the stopped endpoint. So a successful reconnect allows another retry although the
    // limit is 1.
    EXPECT_TRUE(debug.contains("-errCallback:cannot connect"));
}

TEST_F(ParlixEndpoint, UnreachableEndpointAndRoomClose)
{
    DebugCapture debug;
    ::setenv("LUMO_PARLIX_RECONNECT_ATTEMPTS", "0", 1);
    const unsigned short port = endpoint.port();
    endpoint.stop();
    ParlixSDkWrapper::Init(&receiver);
    ASSERT_TRUE(ParlixSDkWrapper::EnterRoom(&receiver, "parlix://127.0.0.1:" + std::to_string(port) + "/room/x"));
    EXPECT_TRUE(waitUntil([&] { return debug.contains("-closeCallback"); }));
    EXPECT_TRUE(debug.contains("-errCallback:cannot connect to 127.0.0.1:" + QString::number(port)));
    // With 0 attempts the first failed connect closes the session without a reconnect callback.
    EXPECT_FALSE(debug.contains("-reconnectCallback"));

    // The end of the session reaches the receiver; a chat line on the closed session is refused and posts nothing.
    deliverPosted();
    EXPECT_EQ(receiver.types(), std::vector<int> { 9030 });
    EXPECT_FALSE(ParlixSDkWrapper::SendChatMsg(info, "anyone?"));
    deliverPosted();
    EXPECT_EQ(receiver.types(), std::vector<int> { 9030 });
}

// Unlike the dropped connection above, a room closed by the endpoint is a final end: SetUp allows
// one attempt, yet none is made and the endpoint sees a single enter.
TEST_F(ParlixEndpoint, EndpointClosingTheRoomEndsTheSessionWithoutRetry)
{
    DebugCapture debug;
    ASSERT_TRUE(enter());
    ASSERT_TRUE(waitForType(9000));
    endpoint.closeRoom();
    EXPECT_TRUE(waitUntil([&] { return debug.contains("-closeCallback"); }));
    EXPECT_FALSE(debug.contains("-reconnectCallback"));
    EXPECT_EQ(endpoint.enterConfigs().size(), 1u);
}

TEST_F(ParlixEndpoint, LessonScriptPlaysIntoTheRoom)
{
    endpoint.setLessonScript(true, 5);
    ASSERT_TRUE(enter());
    ASSERT_TRUE(waitForType(9009, 2));
    deliverPosted();
    // After the snapshot (no slide yet): teacher enters, first page, next page, line, chat, star.
    ASSERT_TRUE(waitForType(9006));
    deliverPosted();
    const std::vector<int> types = receiver.types();
    // The snapshot's events come first, so just the last six types are compared. The star's 9006
    // ends the lesson, so the wait for it above keeps end() - 6 inside the list.
    const std::vector<int> lesson(types.end() - 6, types.end());
    EXPECT_EQ(lesson, (std::vector<int> { 9007, 9009, 9009, 9002, 9010, 9006 }));
    EXPECT_EQ(receiver.summaries(9009), (QStringList { "demo-lesson,0,3", "demo-lesson,1,3" }));
    EXPECT_EQ(receiver.summaries(9002), QStringList { "true;120,80 180,120 260,100" });
}

// Each room has its own state and plays its lesson once: a student entering again gets the room as it is, another
// room shows nothing of the first one's slide and chat.
TEST_F(ParlixEndpoint, EveryRoomKeepsItsOwnStateAndPlaysItsLessonOnce)
{
    endpoint.setLessonScript(true, 5);
    ASSERT_TRUE(enter());
    ASSERT_TRUE(waitForType(9006));
    ASSERT_TRUE(ParlixSDkWrapper::SendChatMsg(info, "hello teacher"));
    // The chat must be in the room's state before the student leaves, or the next snapshot could
    // lack "2:hello teacher".
    ASSERT_TRUE(endpoint.waitForReceived(1, 3000));
    ParlixSDkWrapper::LeaveRoom(&receiver);
    ParlixSDkWrapper::Uninit(&receiver);

    // Clearing the recorder restarts the counts, so the checks see just the new session. The
    // caller must have run LeaveRoom and Uninit, since Init after a leave alone creates no client.
    const auto again = [&](const std::string& room) {
        receiver.events.clear();
        ParlixSDkWrapper::Init(&receiver);
        return ParlixSDkWrapper::EnterRoom(&receiver, endpoint.roomAddress(room, "u-42", "Mia"));
    };
    ASSERT_TRUE(again("room-7"));
    ASSERT_TRUE(waitForType(9010));
    EXPECT_EQ(receiver.summaries(9010), QStringList { "1:Hello! 你好!|2:hello teacher" });
    // A single event with page 1 shows that the lesson did not run again; a replay would add
    // "demo-lesson,0,3" first.
    EXPECT_EQ(receiver.summaries(9009), QStringList { "demo-lesson,1,3" });
    ParlixSDkWrapper::LeaveRoom(&receiver);
    ParlixSDkWrapper::Uninit(&receiver);

    endpoint.setLessonScript(false);
    ASSERT_TRUE(again("room-8"));
    ASSERT_TRUE(waitForType(9007, 2));
    deliverPosted();
    EXPECT_EQ(receiver.types(), (std::vector<int> { 9000, 9007, 9007 })); // no slide, no board, no chat
    // The page is looked up by document, not by room: it is still 1 although room-8 shows no
    // slide.
    EXPECT_EQ(endpoint.shownPageOf("demo-lesson"), 1);
}

TEST_F(ParlixEndpoint, TheCoursewareRoomsLessonShowsTheInteractiveCoursewareAndAsksTwoQuestions)
{
    endpoint.setCoursewareRoom("room-7");
    endpoint.setLessonScript(true, 5);
    ASSERT_TRUE(enter());
    ASSERT_TRUE(waitForType(9112, 2));
    deliverPosted();
    const std::vector<int> types = receiver.types();
    const std::vector<int> lesson(types.end() - 4, types.end());
    EXPECT_EQ(lesson, (std::vector<int> { 9007, 9111, 9112, 9112 }));
    EXPECT_EQ(receiver.summaries(9111), QStringList { "demo-courseware.json,0" });
    // The summary is JSON whose data field is JSON text again, hence the second parse on the way
    // to page 1.
    const QJsonObject first = QJsonDocument::fromJson(receiver.summaries(9112)[0].toUtf8()).object();
    EXPECT_EQ(first.value("msgtype").toString(), "statusSet");
    EXPECT_EQ(QJsonDocument::fromJson(first.value("data").toString().toUtf8()).object().value("page").toInt(), 1);
}
