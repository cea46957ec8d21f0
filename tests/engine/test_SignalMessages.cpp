/*
 * Feeds hand-written signal messages to the ParseJson readers and checks the values they hand
 * back, including what stays in the output variables after a failed call. The signal() helper
 * wraps inner JSON as text, because the unwrapping readers parse twice: first the message, then
 * the text under "data". Within a test the output variables are often reused from call to call, so
 * the order of the calls matters: a leftover value shows whether a reader resets or keeps it. The
 * tests share no state with each other.
 */
#include "ParseJson.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// An SDK signal message: {"type":..., "data": "<inner JSON text>"}.
QByteArray signal(const QByteArray& inner)
{
    QJsonObject o;
    o.insert("type", "T");
    // Stored as a JSON string, so the quotes in inner are escaped on output and the reader has to
    // parse this text a second time.
    o.insert("data", QString::fromUtf8(inner));
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

} // namespace

TEST(SignalReaders, OuterTypeAndData)
{
    EXPECT_EQ(ParseJson::parseTypeFromSignalCommonCallbackJson(R"({"type":"SIGNAL_X","data":"{}"})"), "SIGNAL_X");
    // A type that is not text, like a message that is not an object, reads as an empty string.
    EXPECT_EQ(ParseJson::parseTypeFromSignalCommonCallbackJson(R"({"type":5})"), "");
    EXPECT_EQ(ParseJson::parseTypeFromSignalCommonCallbackJson("[]"), "");
    EXPECT_EQ(ParseJson::parseDataFromSignalCommonCallbackJson(R"({"data":"{\"a\":1}"})"), R"({"a":1})");
}

TEST(SignalReaders, AuthInfoFetched)
{
    const QByteArray nick = QString::fromUtf8("小明").toUtf8().toBase64();
    // The explicit length 12 (7 letters, the zero byte, 4 letters) keeps the bytes behind the zero
    // byte; without it the array would end at "Phonics". The reader is expected to cut the decoded
    // title there.
    const QByteArray title = QByteArray("Phonics\0junk", 12).toBase64();
    // Base64 uses no quotes or backslashes, so both values can be spliced into the raw JSON
    // without escaping.
    const QByteArray msg = signal(R"({"authInfo":{"nickname":")" + nick
        + R"(","userId":"11","avatar":"a.png",)"
          R"("teacherUniqueUserId":"22","teacherImg":"t.png","courseTitle":")"
        + title + R"(","roomVideo":true,"currentTimestamp":"1700000000123"}})");
    UserData student, teacher;
    // The message carries no teacher name, so this old value must be overwritten with an empty
    // one, not kept.
    teacher.name = "old";
    RoomData room;
    QDateTime time;
    ASSERT_TRUE(ParseJson::parseFromAuthInfoFetchedJson(msg, student, teacher, room, time));
    EXPECT_EQ(student.name, QString::fromUtf8("小明"));
    EXPECT_EQ(student.id, "11");
    EXPECT_EQ(student.avatar, "a.png");
    // Neither role is in the message: the reader itself sets 2 for the student and 1 for the
    // teacher.
    EXPECT_EQ(student.role, 2);
    EXPECT_EQ(teacher.name, "");
    EXPECT_EQ(teacher.id, "22");
    EXPECT_EQ(teacher.avatar, "t.png");
    EXPECT_EQ(teacher.role, 1);
    EXPECT_EQ(room.courseTitle, "Phonics");
    EXPECT_EQ(room.nickname, QString::fromUtf8("小明"));
    EXPECT_TRUE(room.roomVideo);
    EXPECT_FALSE(room.chatAvaliable);
    EXPECT_EQ(time.toMSecsSinceEpoch(), 1700000000123);

    // An empty "authInfo" fails just like a missing one, and a failed call leaves the student as
    // it was.
    UserData untouched;
    untouched.name = "keep";
    EXPECT_FALSE(ParseJson::parseFromAuthInfoFetchedJson(signal(R"({"authInfo":{}})"), untouched, teacher, room, time));
    EXPECT_FALSE(ParseJson::parseFromAuthInfoFetchedJson(signal(R"({"other":1})"), untouched, teacher, room, time));
    EXPECT_EQ(untouched.name, "keep");
}

TEST(SignalReaders, SlidesMembersAndIds)
{
    PPTData slide;
    QString url = "stale";
    ASSERT_TRUE(ParseJson::parseFromPPTPresentationJson(
        signal(R"({"uuid":"doc","currentPage":"4","slideCount":"12","slideUrl":"http://s"})"), slide, url));
    EXPECT_EQ(slide.docId, "doc");
    EXPECT_EQ(slide.pageIndex, 4);
    EXPECT_EQ(slide.slideCount, 12);
    EXPECT_EQ(url, "http://s");
    // "currentPage" as a number reads as 0.
    ASSERT_TRUE(ParseJson::parseFromPPTPresentationJson(signal(R"({"uuid":"d","currentPage":3})"), slide, url));
    EXPECT_EQ(slide.pageIndex, 0);
    // On failure the two outputs differ: the url is cleared, while the slide keeps the "d" of the
    // call before.
    url = "stale";
    EXPECT_FALSE(ParseJson::parseFromPPTPresentationJson(R"({"data":{"uuid":"x"}})", slide, url));
    EXPECT_EQ(url, "");
    EXPECT_EQ(slide.docId, "d");

    int page = 9;
    EXPECT_TRUE(ParseJson::parseFromPPTSlideChangeJson(signal(R"({"pageindex":"7"})"), page));
    EXPECT_EQ(page, 7);
    // A failed read resets the page to 0, so the earlier 7 does not survive.
    EXPECT_FALSE(ParseJson::parseFromPPTSlideChangeJson("nope", page));
    EXPECT_EQ(page, 0);

    RoomMemberData member;
    ASSERT_TRUE(ParseJson::parseFromEnterRoomJson(signal(R"({"username":"T","uid":"5","role":"1"})"), member));
    EXPECT_EQ(member.username, "T");
    EXPECT_EQ(member.uid, "5");
    EXPECT_EQ(member.role, 1);
    EXPECT_TRUE(member.online);
    // The same member is reused on purpose: leaving replaces the uid and clears online, but the
    // username "T" from the enter message stays.
    ASSERT_TRUE(ParseJson::parseFromLeaveRoomJson(signal(R"({"uid":"6"})"), member));
    EXPECT_EQ(member.uid, "6");
    EXPECT_EQ(member.username, "T");
    EXPECT_FALSE(member.online);

    QString uid, localId;
    EXPECT_TRUE(ParseJson::parseFromUserRoomEVNEventJson(signal(R"({"uid":"u1"})"), uid));
    EXPECT_EQ(uid, "u1");
    EXPECT_TRUE(ParseJson::parseRemoteControlRequestEventJson(signal(R"({"localid":"L","uid":"U"})"), localId, uid));
    EXPECT_EQ(localId, "L");
    EXPECT_EQ(uid, "U");

    QString out;
    // The inner JSON is written out again, not copied: blanks vanish and the keys come out sorted,
    // so "a" precedes "b".
    EXPECT_TRUE(ParseJson::parseDataFromEventJson(signal(R"({ "b" : 1, "a" : [ ] })"), out));
    EXPECT_EQ(out, R"({"a":[],"b":1})");
    EXPECT_TRUE(ParseJson::parseDataArrayFromEventJson(signal(R"([ {"x" : 1} ])"), out));
    EXPECT_EQ(out, R"([{"x":1}])");
    // An empty array counts as failure, although it is valid JSON.
    EXPECT_FALSE(ParseJson::parseDataArrayFromEventJson(signal(R"([])"), out));
}

// One drawing message with the expected return value, points and colour. The outputs are checked
// even where result is false.
struct DrawCase
{
    const char* inner;
    bool result;
    QList<VPoint> points;
    QColor color;
};

TEST(SignalReaders, DrawLine)
{
    // PATH is a flat list of x and y values, so "10","20","30" gives the point (10, 20) and the
    // unpaired 30 is dropped. LINECOLOR is hex in red, green, blue order: ff8000 is 255, 128, 0.
    // An empty PATH fails but still sets the colour. Unreadable colours turn black, and
    // coordinates given as numbers instead of text read as 0.
    const DrawCase cases[] = {
        { R"({"LINECOLOR":"ff8000","PATH":["10","20","30"]})", true, { { 10, 20 } }, QColor(255, 128, 0) },
        { R"({"LINECOLOR":"0000ff","PATH":["1","2","3","4"]})", true, { { 1, 2 }, { 3, 4 } }, QColor(0, 0, 255) },
        { R"({"LINECOLOR":"00ff00","PATH":[]})", false, {}, QColor(0, 255, 0) },
        { R"({"LINECOLOR":"zz","PATH":[1,2]})", true, { { 0, 0 } }, QColor(0, 0, 0) },
    };
    for (const DrawCase& c : cases) {
        QList<VPoint> points;
        QColor color;
        EXPECT_EQ(ParseJson::parseFromPPTDrawLineJson(signal(c.inner), points, color), c.result) << c.inner;
        EXPECT_EQ(points, c.points) << c.inner;
        // A default QColor is invalid and differs from black, so the "zz" row also proves that the
        // reader sets a valid colour.
        EXPECT_EQ(color, c.color) << c.inner;
    }
}

TEST(SignalReaders, StarsChatAndDeviceSetting)
{
    bool added = false;
    ParseJson::parseFromStartEventJson(R"({"type":"sendStar"})", added);
    EXPECT_TRUE(added);
    // Length 22 is 12 characters of JSON, the zero byte, 8 letters and the literal's own closing
    // zero. Text behind the first zero byte must not count as a star, and added, still true from
    // the call before, must be set back to false.
    ParseJson::parseFromStartEventJson(QByteArray("{\"type\":\"x\"}\0sendStar", 22), added);
    EXPECT_FALSE(added);
    ParseJson::parseFromStartEventJson("sendstar", added);
    EXPECT_FALSE(added);

    std::vector<ChatMsgData> messages;
    EXPECT_FALSE(ParseJson::parseFromChatMsgEventJson(signal("[]"), messages));
    // Roles are read from text only: "1" gives 1, the number 3 gives 0, and the message is kept
    // either way.
    ASSERT_TRUE(
        ParseJson::parseFromChatMsgEventJson(signal(R"([{"role":"1","msg":"hi"},{"role":3,"msg":"x"}])"), messages));
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].role, 1);
    EXPECT_EQ(messages[0].msg, "hi");
    EXPECT_EQ(messages[1].role, 0);

    QString type = "keep";
    int value = -1;
    // Only one setting is reported per call. QJsonObject keeps its keys sorted, so "camera" comes
    // before "volume" although it is written second.
    ASSERT_TRUE(
        ParseJson::parseRemoteControlDeviceSettingEventJson(signal(R"([{"volume":80,"camera":1}])"), type, value));
    EXPECT_EQ(type, "camera");
    EXPECT_EQ(value, 1);
    ASSERT_TRUE(ParseJson::parseRemoteControlDeviceSettingEventJson(signal(R"([{"mic":"on"}])"), type, value));
    EXPECT_EQ(type, "mic");
    EXPECT_EQ(value, 1);
    // The array needs an object with at least one key as its first element; an empty object or a
    // bare number fails.
    EXPECT_FALSE(ParseJson::parseRemoteControlDeviceSettingEventJson(signal(R"([{}])"), type, value));
    EXPECT_FALSE(ParseJson::parseRemoteControlDeviceSettingEventJson(signal(R"([3])"), type, value));
}

TEST(SignalReaders, RemoteVideoStatus)
{
    // Here "data" is a plain array, not text holding JSON. With no element to read the status is
    // "remoteClose", but an element without "state" gives an empty string.
    EXPECT_EQ(ParseJson::parseRemoteVideoStatusFromJson(R"({"data":[{"state":"remoteOpen"}]})"), "remoteOpen");
    EXPECT_EQ(ParseJson::parseRemoteVideoStatusFromJson(R"({"data":[]})"), "remoteClose");
    EXPECT_EQ(ParseJson::parseRemoteVideoStatusFromJson(R"({"data":[{}]})"), "");
    EXPECT_EQ(ParseJson::parseRemoteVideoStatusFromJson("[]"), "remoteClose");
}

// "data" as an object instead of a text holding JSON fails every unwrapping reader.
TEST(SignalReaders, DataAsObjectFailsEveryUnwrappingReader)
{
    // The object holds keys that several readers look for, so their failure comes from the missing
    // text wrapping and not from absent fields.
    const QByteArray msg = R"({"type":"T","data":{"uuid":"d","uid":"u","authInfo":{"userId":"1"}}})";
    UserData s, t;
    RoomData r;
    QDateTime time;
    PPTData p;
    QString text, text2;
    int n = 0;
    RoomMemberData m;
    QList<VPoint> points;
    QColor color;
    std::vector<ChatMsgData> chat;
    EXPECT_FALSE(ParseJson::parseFromAuthInfoFetchedJson(msg, s, t, r, time));
    EXPECT_FALSE(ParseJson::parseFromPPTPresentationJson(msg, p, text));
    EXPECT_FALSE(ParseJson::parseFromPPTSlideChangeJson(msg, n));
    EXPECT_FALSE(ParseJson::parseFromEnterRoomJson(msg, m));
    EXPECT_FALSE(ParseJson::parseFromLeaveRoomJson(msg, m));
    EXPECT_FALSE(ParseJson::parseFromPPTDrawLineJson(msg, points, color));
    EXPECT_FALSE(ParseJson::parseFromChatMsgEventJson(msg, chat));
    EXPECT_FALSE(ParseJson::parseFromUserRoomEVNEventJson(msg, text));
    EXPECT_FALSE(ParseJson::parseDataFromEventJson(msg, text));
    EXPECT_FALSE(ParseJson::parseDataArrayFromEventJson(msg, text));
    EXPECT_FALSE(ParseJson::parseRemoteControlRequestEventJson(msg, text, text2));
    EXPECT_FALSE(ParseJson::parseRemoteControlDeviceSettingEventJson(msg, text, n));
    // The failed calls must not have picked up "u" or "d" from the unwrapped object.
    EXPECT_TRUE(m.uid.isEmpty());
    EXPECT_TRUE(p.docId.isEmpty());
}
