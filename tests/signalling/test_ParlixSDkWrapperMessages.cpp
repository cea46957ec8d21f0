/*
 * Feeds raw JSON messages to the wrapper's static callbacks and checks two results: the events
 * posted to a receiver and the report lines read back with qosMessages. The fixture registers an
 * EventRecorder for the length of a test; a test makes its callback calls, then deliver() runs the
 * posted events and hands over what was recorded. Reports pile up in the current temporary home,
 * so an expected count covers the calls made since that home was set up, while deliver() starts
 * from an empty list again.
 */
#include "CLocalLog.h"
#include "ParlixSDkWrapper.h"
#include "SignallingTestSupport.h"
#include "TempHome.h"

#include <gtest/gtest.h>

using namespace signallingtest;

class ParlixMessages : public ::testing::Test
{
protected:
    // The wrapper is used through static calls, so the recorder registered here has to be taken
    // out in TearDown, before the fixture's members are destroyed.
    void SetUp() override { ParlixSDkWrapper::Init(&receiver); }
    void TearDown() override
    {
        ParlixSDkWrapper::Uninit(ParlixSDkWrapper::receiver());
        CLocalLog::PureInstance();
    }

    // Runs the posted events, then swaps the recorder's list with an empty one. A second call
    // therefore returns only what was posted since the first, which lets a test check several
    // steps in turn.
    std::vector<Recorded> deliver()
    {
        deliverPosted();
        std::vector<Recorded> out;
        out.swap(receiver.events);
        return out;
    }

    // Declared ahead of the recorder, so the home is set up first and destroyed last.
    TempHome home;
    EventRecorder receiver;
};

namespace {

// Builds a message with msgid 203. data is pasted in as raw JSON, so text needs its own quotes,
// and extra must start with a comma: type 1 with "hello" and a role gives
// {"msgid":"203","msg":{"msgtype":"1","data":"hello","role":"1"}}.
std::string room(const char* msgtype, const char* data, const char* extra = "")
{
    return std::string(R"({"msgid":"203","msg":{"msgtype":")") + msgtype + R"(","data":)" + data + extra + "}}";
}

} // namespace

struct ReceiveCase
{
    std::string message;
    std::vector<Recorded> events;
    // True when the message must leave exactly one app_signal_recv report, which can be so even
    // when no event is posted.
    bool reported;
};

TEST_F(ParlixMessages, ReceivedMessagesPostTheirEvents)
{
    // For types 2 and 3 the message type decides between online and offline; the contradicting
    // online fields show that they are not consulted. A slideCount of 0 gives 9111 without a
    // count, a positive one gives 9009 with it. In the type 10 row the five numbers pair up as 1,2
    // and 3,4, and the odd fifth is dropped. The 208 row expects the msg object written out again
    // with its keys sorted.
    const ReceiveCase cases[] = {
        { room("1", R"("hello")", R"(,"role":"1")"), { { 9010, "1:hello" } }, true },
        { room("2", R"("")", R"(,"alias":"Anna","userid":"t1","role":"1","online":"0")"),
            { { 9007, "Anna,t1,1,online" } }, true },
        { room("3", R"("")", R"(,"alias":"Anna","userid":"t1","role":"1","online":"1")"),
            { { 9008, "Anna,t1,1,offline" } }, true },
        { room("4", R"("sendStar")"), { { 9006, "added" } }, true },
        { room("4", R"("takeStar")"), { { 9006, "removed" } }, true },
        { room("9", R"("{\"docId\":\"c.json\",\"page\":2,\"slideCount\":0}")"), { { 9111, "c.json,2" } }, true },
        { room("9", R"("{\"docId\":\"c.json\",\"page\":2,\"slideCount\":3}")"), { { 9009, "c.json,2,3" } }, true },
        { room("12", R"("{\"docId\":\"d1\",\"page\":1,\"slideCount\":5}")"), { { 9009, "d1,1,5" } }, true },
        { room("9", R"("{\"docId\":\"\",\"page\":1}")"), {}, true },
        { room("10", R"("{\"content\":\"1,2,3,4,5\",\"color\":\"red\"}")"), { { 9002, "true;1,2 3,4" } }, true },
        { room("10", R"("not json")"), {}, true },
        { room("11", R"("")"), { { 9003, "" } }, true },
        { room("41", R"("")"), {}, true },
        { room("50", R"("")"), {}, true },
        { room("7", R"("")"), {}, false },
        { R"({"msgid":"208","msg":{"msgtype":"s","data":"x"}})", { { 9112, R"({"data":"x","msgtype":"s"})" } }, true },
        { R"({"msgid":"209","msg":{}})", {}, true },
        { R"({"msgid":"400","msg":{}})", { { 9016, "" } }, true },
        { R"({"msgid":"999","msg":{}})", {}, false },
        { "not json", {}, false },
    };
    for (const ReceiveCase& c : cases) {
        // A fresh home per case keeps the report count at zero or one; with a shared home the
        // reports of earlier cases would be counted too.
        TempHome caseHome;
        // The table is const, so the callback gets a copy, and the failure texts still print the
        // message as written.
        std::string message = c.message;
        ParlixSDkWrapper::ParlixSDKRecvCallback(message);
        const std::vector<Recorded> got = deliver();
        // The sizes must match before the loop, which indexes both lists with the same i.
        ASSERT_EQ(got.size(), c.events.size()) << c.message;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].type, c.events[i].type) << c.message;
            EXPECT_EQ(got[i].summary, c.events[i].summary) << c.message;
        }
        const QStringList reports = qosMessages("app_signal_recv");
        EXPECT_EQ(reports.size(), c.reported ? 1 : 0) << c.message;
        if (c.reported && !reports.isEmpty()) {
            EXPECT_TRUE(reports[0].startsWith("msgId:")) << reports[0].toStdString();
        }
        // Runs while caseHome still exists, as it is destroyed at the end of this pass.
        CLocalLog::PureInstance();
    }
}

// Four messages leave three reports: type 7 adds none, while the message with an unusable id still
// adds one. The debug lines differ as well: type 41 is printed with its type after the id, type 7
// with the id alone.
TEST_F(ParlixMessages, ReportsAndDebugLinesOfTheReceivePath)
{
    DebugCapture debug;
    // 200 characters of chat push the message past the 100 that a report keeps, so the cut is
    // visible. The type 41 message has 48 characters and must appear whole.
    std::string longChat = room("1", ("\"" + std::string(200, 'x') + "\"").c_str(), R"(,"role":"2")");
    ParlixSDkWrapper::ParlixSDKRecvCallback(longChat);
    std::string kind41 = room("41", R"("")");
    ParlixSDkWrapper::ParlixSDKRecvCallback(kind41);
    std::string kind7 = room("7", R"("")");
    ParlixSDkWrapper::ParlixSDKRecvCallback(kind7);
    // The id is a JSON number here, not text, and is expected to count as empty.
    std::string numericId = R"({"msgid":203,"msg":{"msgtype":"1","data":"x"}})";
    ParlixSDkWrapper::ParlixSDKRecvCallback(numericId);

    const QStringList reports = qosMessages("app_signal_recv");
    ASSERT_EQ(reports.size(), 3);
    EXPECT_EQ(reports[0], "msgId:203 msgType:1 data:" + QString::fromStdString(longChat).left(100));
    EXPECT_EQ(reports[1], "msgId:203 msgType:41 data:" + QString::fromStdString(kind41));
    EXPECT_EQ(reports[2], "msgId is empty, ignore!");
    EXPECT_TRUE(debug.contains("-recvCallback(203-41) msg=" + QString::fromStdString(kind41)));
    EXPECT_TRUE(debug.contains("-recvCallback(203) msg=" + QString::fromStdString(kind7)));
}

// A 201 message gives one slide event, one chat event for the whole list, and then the role 1 and
// role 3 users. The role 2 user and the board data post nothing.
TEST_F(ParlixMessages, HistoryPostsSlideChatAndTeachers)
{
    // The ppt, chatmsg and boarddata values are JSON text inside JSON strings, hence the escaped
    // quotes. The entry "broken" does not parse and must be skipped without losing its neighbours,
    // leaving 1:hi|2:yo.
    const std::string history = R"({"msgid":"201","msg":{"data":{
        "ppt":"{\"docId\":\"lesson.json\",\"page\":4,\"slideCount\":0}",
        "chatmsg":["{\"msgid\":\"203\",\"msg\":{\"role\":\"1\",\"data\":\"hi\"}}","broken",
                   "{\"msgid\":\"203\",\"msg\":{\"role\":\"2\",\"data\":\"yo\"}}"],
        "userlist":[{"alias":"S","userid":"s1","role":"2","online":"1"},
                    {"alias":"Old","userid":"t0","role":"1","online":"1"},
                    {"alias":"Anna","userid":"t1","role":"1","online":"0"},
                    {"alias":"Fire","userid":"f1","role":"3","online":"1"}],
        "boarddata":"{\"content\":\"1,2\",\"color\":\"\"}"}}})";
    ParlixSDkWrapper::ParlixSDKEnterRoomCallback(history, 0, "");
    const std::vector<Recorded> got = deliver();
    const std::vector<int> types { 9111, 9010, 9007, 9007 };
    std::vector<int> gotTypes;
    for (const Recorded& r : got)
        gotTypes.push_back(r.type);
    EXPECT_EQ(gotTypes, types);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].summary, "lesson.json,4");
    EXPECT_EQ(got[1].summary, "1:hi|2:yo");
    EXPECT_EQ(got[2].summary, "Anna,t1,1,offline"); // the later teacher replaces the earlier one
    EXPECT_EQ(got[3].summary, "Fire,f1,3,online");
    // Entering with 201 leaves no report, unlike 202 in the next test.
    EXPECT_TRUE(qosMessages("app_signal_enterroom").isEmpty());

    // An empty history posts nothing.
    ParlixSDkWrapper::ParlixSDKEnterRoomCallback(R"({"msgid":"201","msg":{"data":{}}})", 0, "");
    EXPECT_TRUE(deliver().empty());
}

// A 202 message, in contrast to 201, posts its strokes and the role 2 member too. The order is
// slide, strokes, chat, members: 1 + 2 + 1 + 2 = 6 events, with the empty user object skipped.
TEST_F(ParlixMessages, SnapshotPostsSlideStrokesChatAndEveryMember)
{
    // boarddata holds two JSON objects back to back with no comma or array around them, so they
    // have to be split before parsing. Only the last stroke of the batch is expected with true in
    // front.
    const std::string snapshot = R"({"msgid":"202","msg":{"data":{
        "ppt":"{\"docId\":\"d9\",\"page\":1,\"slideCount\":3}",
        "boarddata":"{\"content\":\"1,2,3,4\",\"color\":\"red\"}{\"content\":\"5,6\",\"color\":\"\"}",
        "chatmsg":["{\"msgid\":\"203\",\"msg\":{\"role\":\"1\",\"data\":\"hi\"}}"],
        "userlist":[{},{"alias":"S","userid":"s1","role":"2","online":"1"},
                    {"alias":"Anna","userid":"t1","role":"1","online":1}]}}})";
    ParlixSDkWrapper::ParlixSDKEnterRoomCallback(snapshot, 0, "");
    const std::vector<Recorded> got = deliver();
    ASSERT_EQ(got.size(), 6u);
    EXPECT_EQ(got[0].type, 9009);
    EXPECT_EQ(got[0].summary, "d9,1,3");
    EXPECT_EQ(got[1].summary, "false;1,2 3,4");
    EXPECT_EQ(got[2].summary, "true;5,6");
    EXPECT_EQ(got[3].summary, "1:hi");
    EXPECT_EQ(got[4].summary, "S,s1,2,online");
    EXPECT_EQ(got[5].summary, "Anna,t1,1,offline"); // a number is not an "online" text
    const QStringList reports = qosMessages("app_signal_enterroom");
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0], "msgId:202 data:" + QString::fromStdString(snapshot).left(100));

    // Neither a slide value of "0" with an empty chat list nor a 203 message on this callback
    // posts an event.
    ParlixSDkWrapper::ParlixSDKEnterRoomCallback(R"({"msgid":"202","msg":{"data":{"ppt":"0","chatmsg":[]}}})", 0, "");
    ParlixSDkWrapper::ParlixSDKEnterRoomCallback(R"({"msgid":"203","msg":{"data":{"ppt":"0"}}})", 0, "");
    EXPECT_TRUE(deliver().empty());
}

// Entering needs both code 0 and complete authInfo. The event carries the received text unchanged.
TEST_F(ParlixMessages, UserInformationWithCodeZeroEntersTheRoom)
{
    std::string info = R"({"authInfo":{"lineNodeEnum":"n","userId":"u1","roomId":"r1","nickname":"Mia"}})";
    ParlixSDkWrapper::ParlixSDKUserInfoCB(info, 0);
    std::vector<Recorded> got = deliver();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].type, 9000);
    EXPECT_EQ(got[0].summary.toStdString(), info);
    EXPECT_EQ(qosMessages("app_parlix_sdk_userInfo"),
        QStringList { "data:" + QString::fromStdString(info).left(100) + " code=0" });

    // Code 7 refuses complete data, and the next call refuses code 0 with fields absent. A refused
    // call adds two reports, the second being "ignore!", so the total is 1 + 2 + 2 = 5 and the
    // refusals sit at indexes 2 and 4.
    ParlixSDkWrapper::ParlixSDKUserInfoCB(info, 7);
    std::string incomplete = R"({"authInfo":{"userId":"u1"}})";
    ParlixSDkWrapper::ParlixSDKUserInfoCB(incomplete, 0);
    EXPECT_TRUE(deliver().empty());
    const QStringList reports = qosMessages("app_parlix_sdk_userInfo");
    ASSERT_EQ(reports.size(), 5);
    EXPECT_EQ(reports[2], "ignore!");
    EXPECT_EQ(reports[4], "ignore!");
}

// Only a 202 result with a second element posts an event, made of the timestamp, a semicolon and
// that element's text. The timestamp does not fit in 32 bits, so its digits show that it is not
// narrowed on the way.
TEST_F(ParlixMessages, SendResultsWithCoursewareHistory)
{
    std::string extra;
    std::string history = R"({"msgid":"202","result":[0,"{\"step\":3}"],"timestamp":1700000000123})";
    ParlixSDkWrapper::ParlixSDKSendResultCallback(history, "", 0, extra);
    // With no second element there is nothing to post, yet the result is still reported; the 203
    // result below gives neither event nor report.
    std::string short202 = R"({"msgid":"202","result":[0],"timestamp":1})";
    ParlixSDkWrapper::ParlixSDKSendResultCallback(short202, "", 0, extra);
    std::string other = R"({"msgid":"203","result":[0,"x"]})";
    ParlixSDkWrapper::ParlixSDKSendResultCallback(other, "", 0, extra);
    const std::vector<Recorded> got = deliver();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].type, 9113);
    EXPECT_EQ(got[0].summary, R"(1700000000123;{"step":3})");
    EXPECT_EQ(qosMessages("app_signal_sendresult"), (QStringList { "msgId:202", "msgId:202" }));
}
