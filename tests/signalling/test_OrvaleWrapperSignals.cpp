/*
 * Feeds JSON signal messages to the core's signal callback and checks two results: the events that
 * reach the recorder and the lines added to the analytics outbox. A test starts a core, sends
 * messages with an id, collects the events with deliver() and looks at the outbox entries written
 * since the call. Roles and the current slide persist between messages, so a later signal can
 * depend on an earlier one. An unmatched id and data that is not a string cover the refusals and
 * fallbacks.
 */
#include "AnalyticsOutbox.h"
#include "FacadeFixture.h"
#include "ParlixSDkWrapper.h"

#include <browla/BrowlaApi.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace signallingtest;

namespace {

// A signal message: "data" is a JSON string holding the inner text.
std::string message(const QString& type, const QString& inner)
{
    QJsonObject o;
    o.insert("type", type);
    o.insert("data", inner);
    return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString();
}

// Gives the outbox entries from index from onwards as "event=message". Callers take outboxSize()
// before a signal, so with 5 entries before and 6 after, just the entry at index 5 is compared;
// nothing new gives an empty list.
QStringList qosSince(int from)
{
    QStringList out;
    const QList<OutboxEvent> events = readAnalyticsOutbox();
    for (int i = from; i < events.size(); ++i)
        out << events[i].event + "=" + events[i].message;
    return out;
}

int outboxSize()
{
    return readAnalyticsOutbox().size();
}

// Nickname and course title travel as base64 inside authInfo, while the expected event shows them
// decoded. Base64 output is ASCII, so fromLatin1 loses nothing.
QString base64(const char* text)
{
    return QString::fromLatin1(QByteArray(text).toBase64());
}

} // namespace

using FacadeSignals = FacadeFixture;

// One signal and all it may cause. An empty events or analytics list is a check in itself: the
// signal must post or report nothing there.
struct SignalRow
{
    const char* type;
    QString inner;
    std::vector<Recorded> events;
    QStringList analytics;
};

TEST_F(FacadeSignals, EverySignalTypeGivesItsEventAndAnalytics)
{
    const int id = startCore();
    const QString auth = QStringLiteral(R"({"authInfo":{"nickname":"%1","userId":"s1","courseTitle":"%2",)"
                                        R"("roomVideo":true,"chatAvaliable":true,"currentTimestamp":1700000000000}})")
                             .arg(base64("Mia"), base64("Math"));
    // The rows run in this order against one core and build on each other. USER_ROOM_EXIT carries
    // just a uid; its role 1 and "teacher" come from the TEACHER_ROOM_ENTER row before it.
    // BOARD_PPT_SLIDE_CHANGE carries just page 3; "doc1" and 5 come from the presentation before
    // it, giving "doc1,3,5". In the draw row five path numbers give two points, 10,20 and 30,40,
    // and the unpaired 50 is dropped.
    const SignalRow rows[] = {
        { "AUDIO_PLAY_START", "{}", {}, {} },
        { "AUDIO_PLAY_STOP", "{}", {}, {} },
        { "AUDIO_RECORD_START", "{}", {}, {} },
        { "AUDIO_RECORD_READY", "{}", {}, {} },
        { "AUTH_INFO_FETCHED", auth, { { 10000, "Math,Mia,1,1" } }, { "app_signal_authInfo=" } },
        { "USER_ROOM_ENTER", R"({"username":"Mia","uid":"s1","role":"2"})", { { 9007, "Mia,s1,2,online" } },
            { "app_signal_enter_room=student" } },
        { "TEACHER_ROOM_ENTER", R"({"username":"Anna","uid":"t1","role":"1"})", { { 9007, "Anna,t1,1,online" } },
            { "app_signal_enter_room=teacher" } },
        { "USER_ROOM_EXIT", R"({"uid":"t1"})", { { 9008, ",t1,1,offline" } }, { "app_signal_leave_room=teacher" } },
        { "USER_ROOM_KICKOFF", "{}", { { 9016, "" } }, { "app_signal_kickoff_room=" } },
        { "BOARD_PPT_PRESENTATION", R"({"uuid":"doc1","currentPage":"2","slideCount":"5","slideUrl":"u"})",
            { { 9009, "doc1,2,5" } }, { "app_ppt_presentation=static" } },
        { "BOARD_PPT_SLIDE_CHANGE", R"({"pageindex":"3"})", { { 9009, "doc1,3,5" } }, { "app_ppt_slideChanged=3" } },
        { "BOARD_PPT_PRESENTATION_CHANGED",
            R"({"uuid":"dyn","currentPage":"1","slideCount":"0","slideUrl":"https://c/x"})",
            { { 9011, "https://c/x,dyn,1" } }, { "app_ppt_presentation_changed=dynamic" } },
        { "BOARD_PPT_DRAW_LINE", R"({"LINECOLOR":"ff0000","PATH":["10","20","30","40","50"]})",
            { { 9002, "true;10,20 30,40" } }, { "app_ppt_draw_line=" } },
        { "BOARD_PPT_CLEAR", "{}", { { 9003, "" } }, { "app_ppt_clear=" } },
        { "SIGNAL_JSON", R"({"cmd":"sendStar"})", { { 9006, "added" } }, { "app_signal_star=added" } },
        { "CHAT_MESSAGE", R"([{"role":"1","msg":"hi"},{"role":"2","msg":"yo"}])", { { 9010, "1:hi|2:yo" } },
            { "app_signal_chatMessage=" } },
        { "BOARD_PPT_STATUSSET", R"({"s":1})", { { 9012, R"({"s":1})" } }, { "app_ppt_statusSet=" } },
        { "BOARD_PPT_RETRIEVE_STATUS", R"({"r":2})", { { 9013, R"({"r":2})" } }, { "app_ppt_retriveStatus=" } },
        { "BOARD_PPT_BROADCAST_EVENT", R"({"b":3})", { { 9014, R"({"b":3})" } }, { "app_ppt_broadcastEvent=" } },
        { "BOARD_PPT_BROADCAST", "[1,2]", { { 9015, "[1,2]" } }, {} },
        { "REMOTE_CONTROL_REQUEST", R"({"localid":"L9","uid":"t1"})", { { 9020, "t1,L9" } },
            { "app_signal_remote_request=" } },
        { "REMOTE_DEVICE_SETTINGS", R"([{"volume":80,"camera":1}])", { { 9021, "camera,1" } },
            { "app_signal_remote_settings=type:camera, value:1" } },
        { "VIDEO_PLAY_START", "{}", { { 10007, "valid,open" } }, { "app_signal_teacher_openVideo=" } },
        { "VIDEO_RECORD_READY", "{}", { { 10007, "valid,open" } }, { "app_signal_teacher_openVideo=" } },
        { "VIDEO_PLAY_STOP", "{}", { { 10007, "valid,closed" } }, { "app_signal_teacher_closeVideo=" } },
        { "USER_ROOM_EVN", R"({"uid":"t1"})", {}, { "app_signal_userRoomEvn=" } },
        { "SIGNAL_STREAM_DATA", "stream-bytes", {}, {} },
    };
    ASSERT_EQ(std::size(rows), 27u);
    for (const SignalRow& row : rows) {
        const int before = outboxSize();
        const std::string text = message(row.type, row.inner);
        OrvaleWrapper::AppSignalCommonCallbackFunc(id, 0, text.c_str());
        const std::vector<Recorded> got = deliver();
        // The sizes must agree first, because the loop indexes row.events by the position in got;
        // ASSERT_EQ leaves the test on a mismatch.
        ASSERT_EQ(got.size(), row.events.size()) << row.type;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].type, row.events[i].type) << row.type;
            EXPECT_EQ(got[i].summary, row.events[i].summary) << row.type;
        }
        EXPECT_EQ(qosSince(before), row.analytics) << row.type;
    }

    // The client answer goes back through the SDK; the stream data becomes the signalling fill data.
    char os[1024] = {};
    Browla_GetOS(os, sizeof(os));
    char version[1024] = {};
    Browla_GetAppVersion(version, sizeof(version));
    const bool mac = QString(os).compare("mac", Qt::CaseInsensitive) == 0;
    // msgl[0] uses the short "Win" while msgl[1] is checked against "Windows" below, so the two
    // cannot share one platform string.
    const QString description = QString(mac ? "Mac" : "Win") + " BRENZO Edvora V" + version;
    const QString call = proxy.named("sendSignalMessage").value(0);
    // The recorded call is text: the JSON starts after its first comma, and the last character is
    // not part of it. A wrong cut leaves invalid JSON, object() is then empty and the checks below
    // fail.
    const QJsonObject clients = QJsonDocument::fromJson(call.mid(call.indexOf(',') + 1).chopped(1).toUtf8()).object();
    EXPECT_EQ(clients.value("cmd").toString(), "SEND_CLIENTS");
    EXPECT_EQ(clients.value("uid").toString(), "t1");
    EXPECT_EQ(clients.value("msgl").toArray().at(0).toString(), description);
    EXPECT_EQ(clients.value("msgl").toArray().at(1).toString(), mac ? "Mac" : "Windows");
    EXPECT_EQ(ParlixSDkWrapper::ParlixSDKFillDataCallback(), R"({"extend":"stream-bytes"})");
}

TEST_F(FacadeSignals, AnotherCoreGivesOnlyTheDebugLines)
{
    const int id = startCore();
    DebugCapture debug;
    const int before = outboxSize();
    const std::string text = message("USER_ROOM_KICKOFF", "{}");
    // id - 1 differs from the running core's id while the message itself is valid, so the id alone
    // causes the refusal.
    OrvaleWrapper::AppSignalCommonCallbackFunc(id - 1, 0, text.c_str());
    EXPECT_TRUE(deliver().empty());
    EXPECT_TRUE(qosSince(before).isEmpty());
    const QStringList lines = debug.lines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], "coreid is not matched(AppSignalCommonCallbackFunc)");
    EXPECT_TRUE(lines[1].contains("USER_ROOM_KICKOFF"));
}

// With the roles gone, the lookup falls back to student: t1 entered with role 1, yet the exit
// after StopRoom gives ",t1,2,offline".
TEST_F(FacadeSignals, LeaveOfAnUnknownUserIsAStudent)
{
    const int id = startCore();
    const std::string enter = message("TEACHER_ROOM_ENTER", R"({"username":"Anna","uid":"t1","role":"1"})");
    OrvaleWrapper::AppSignalCommonCallbackFunc(id, 0, enter.c_str());
    OrvaleWrapper::StopRoom(); // forgets the roles
    const std::string exitTeacher = message("USER_ROOM_EXIT", R"({"uid":"t1"})");
    OrvaleWrapper::AppSignalCommonCallbackFunc(id, 0, exitTeacher.c_str());
    // Here data is an object instead of a JSON string. The exit is still reported as "student" in
    // analytics but posts no event, so three calls give two events and two leave reports.
    const std::string broken = R"({"type":"USER_ROOM_EXIT","data":{"uid":"t1"}})";
    OrvaleWrapper::AppSignalCommonCallbackFunc(id, 0, broken.c_str());
    const std::vector<Recorded> got = deliver();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].summary, ",t1,2,offline");
    EXPECT_EQ(qosMessages("app_signal_leave_room"), (QStringList { "student", "student" }));
}

// Each failing message still writes one analytics line, built from fallback values: page 0,
// "unknown" with -1, or "error". A missing event does not mean a missing report.
TEST_F(FacadeSignals, FailedParsesPostNothing)
{
    const int id = startCore();
    const std::pair<const char*, const char*> cases[] = {
        { "BOARD_PPT_SLIDE_CHANGE", "app_ppt_slideChanged=0" },
        { "REMOTE_DEVICE_SETTINGS", "app_signal_remote_settings=type:unknown, value:-1" },
        { "BOARD_PPT_PRESENTATION", "app_ppt_presentation=error" },
    };
    for (const auto& [type, report] : cases) {
        const int before = outboxSize();
        // The outer JSON stays valid; just reading data as a string fails.
        const std::string text = std::string(R"({"type":")") + type + R"(","data":{"not":"a string"}})";
        OrvaleWrapper::AppSignalCommonCallbackFunc(id, 0, text.c_str());
        EXPECT_TRUE(deliver().empty()) << type;
        EXPECT_EQ(qosSince(before), QStringList { report }) << type;
    }
    // A failed presentation leaves the slide record empty.
    EXPECT_TRUE(OrvaleWrapper::slideRecord().docId.isEmpty());
}
