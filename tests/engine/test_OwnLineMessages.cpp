/*
 * Exercises the readers and builders for slides, drawn lines, chat, stars, members, history and
 * board strokes, together with the checks on courseware ids. Incoming texts are read into records,
 * outgoing ones are matched against a pattern or parsed again, and the last test sends a name
 * through a build and a read. Several tests reuse one record across calls, so their order matters:
 * what a failed read leaves behind depends on the reader, and the earlier content makes it
 * visible.
 */
#include "ClassUtil.h"
#include "ParlixSDkWrapper.h"
#include "ParseJson.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <gtest/gtest.h>

// One drawn line: the message text, the expected result, and the points expected afterwards, also
// after a failed read.
struct LineCase
{
    const char* text;
    bool result;
    QList<VPoint> points;
};

TEST(OwnLineReaders, SlideRecordsAndLines)
{
    PPTData slide;
    ASSERT_TRUE(ParseJson::parsePPTInfoFromJson_bz(R"({"docId":"d1","page":3,"slideCount":12})", slide));
    EXPECT_EQ(slide.docId, "d1");
    EXPECT_EQ(slide.pageIndex, 3);
    EXPECT_EQ(slide.slideCount, 12);
    // The page has to be a JSON number. The text "3" reads as 0 and overwrites the 3 from the call
    // before.
    ASSERT_TRUE(ParseJson::parsePPTInfoFromJson_bz(R"({"docId":"d2","page":"3"})", slide));
    EXPECT_EQ(slide.pageIndex, 0);
    EXPECT_FALSE(ParseJson::parsePPTInfoFromJson_bz("[]", slide));
    // A root that is no object fails without touching the record, so the id from the last good
    // call stays.
    EXPECT_EQ(slide.docId, "d2");

    // Coordinates are taken in pairs. An odd one at the end is dropped, so "1,2,3" gives one
    // point. A part that is empty or no number counts as 0 and keeps its place: "a,2,,4" gives
    // (0,2) and (0,4), and later pairs do not shift.
    const LineCase cases[] = {
        { R"({"content":"1,2,3","color":"green"})", true, { { 1, 2 } } },
        { R"({"content":"1,2,3,4"})", true, { { 1, 2 }, { 3, 4 } } },
        { R"({"content":""})", true, {} },
        { R"({"content":"a,2,,4"})", true, { { 0, 2 }, { 0, 4 } } },
        { "not json", false, {} },
    };
    for (const LineCase& c : cases) {
        // The start values differ from every expected outcome of a good read. On failure the point
        // must vanish too, whereas the colour must stay black.
        QList<VPoint> points { { 9, 9 } };
        QColor color(Qt::black);
        EXPECT_EQ(ParseJson::parsePPTLineInfoFromJson_bz(c.text, points, color), c.result) << c.text;
        EXPECT_EQ(points, c.points) << c.text;
        // A good read sets red whatever the message names, as the first case with "green" shows.
        EXPECT_EQ(color, c.result ? QColor(Qt::red) : QColor(Qt::black)) << c.text;
    }
}

TEST(OwnLineReaders, ChatStarsAndMembers)
{
    ChatMsgData chat;
    ASSERT_TRUE(ParseJson::parseChatMsgFromJson_bz(R"({"msgid":"203","msg":{"role":"1","data":"你好"}})", chat));
    EXPECT_EQ(chat.role, 1);
    EXPECT_EQ(chat.msg, QString::fromUtf8("你好"));

    const std::pair<const char*, bool> stars[] = {
        { R"({"msg":{"data":"sendStar"}})", true },
        { R"({"msg":{"data":"SendStar"}})", false },
        { R"({"msg":{"data":"takeStar"}})", false },
        { R"({"msg":{}})", false },
    };
    for (const auto& [text, expected] : stars) {
        // Starts as the opposite of the expected value, so a reader that leaves the output unset
        // is caught.
        bool added = !expected;
        // The call succeeds for other actions too; the output alone tells whether the text was
        // exactly "sendStar", capitals included.
        EXPECT_TRUE(ParseJson::parseStarActionFromJson_bz(text, added));
        EXPECT_EQ(added, expected) << text;
    }

    RoomMemberData member;
    EXPECT_FALSE(ParseJson::parseRoomMemberInfoFromJson_bz(QJsonObject(), member));
    // The reader wants a text here: "1" and "2" both count as online, while the number 1 and a
    // missing member do not.
    const std::pair<const char*, bool> online[] = {
        { R"({"alias":"T","userid":"1","role":"1","online":"1"})", true },
        { R"({"alias":"T","userid":"1","role":"1","online":"2"})", true },
        { R"({"alias":"T","userid":"1","role":"1","online":1})", false },
        { R"({"alias":"T","userid":"1","role":"1"})", false },
    };
    for (const auto& [text, expected] : online) {
        ASSERT_TRUE(ParseJson::parseRoomMemberInfoFromJson_bz(QJsonDocument::fromJson(text).object(), member));
        EXPECT_EQ(member.online, expected) << text;
        EXPECT_EQ(member.role, 1);
        EXPECT_EQ(member.username, "T");
    }
}

TEST(OwnLineReaders, History)
{
    // "ppt" and the entries of "chatmsg" are JSON texts inside the JSON, hence the extra level of
    // escapes, while "userlist" holds plain objects. The middle chat entry does not parse and must
    // be skipped without ending the list.
    const QByteArray history = QString::fromUtf8(
        R"({"msgid":"201","msg":{"data":{"ppt":"{\"docId\":\"课件.json\",\"page\":2,\"slideCount\":0}",)"
        R"("chatmsg":["{\"msg\":{\"role\":\"1\",\"data\":\"a\"}}","broken","{\"msg\":{\"role\":\"2\",\"data\":\"b\"}}"],)"
        R"("userlist":[{"alias":"T1","userid":"1","role":"1","online":"1"},)"
        R"({"alias":"S","userid":"2","role":"2","online":1},)"
        R"({"alias":"T2","userid":"3","role":"1","online":"0"}]}}})")
                                   .toUtf8();
    PPTData slide;
    // The stale entry must be gone afterwards, since the reader replaces the chat instead of
    // adding to it.
    std::vector<ChatMsgData> chat { { 9, "stale" } };
    QMap<MemberRole, RoomMemberData> members;
    ASSERT_TRUE(ParseJson::parseHistoryInfoFromJson_bz(history, slide, chat, members));
    EXPECT_EQ(slide.docId, QString::fromUtf8("课件.json"));
    EXPECT_EQ(slide.pageIndex, 2);
    EXPECT_TRUE(ParlixSDkWrapper::isDynamicCourseware(slide));
    ASSERT_EQ(chat.size(), 2u);
    EXPECT_EQ(chat[1].msg, "b");
    // Members are stored by role, so three users with two roles leave two entries.
    ASSERT_EQ(members.size(), 2);
    EXPECT_EQ(members[MEMBER_ROLE_TEACHER].username, "T2"); // the later member of one role wins
    EXPECT_FALSE(members[MEMBER_ROLE_TEACHER].online);
    EXPECT_FALSE(members[MEMBER_ROLE_STUDENT].online); // only the text "1" is online in the history

    // Adds a role that the history did not hold, then reads a text that fails. Chat and members
    // are emptied even then, so a caller cannot rely on the old content after a failure.
    members[MEMBER_ROLE_FIREMAN] = RoomMemberData();
    EXPECT_FALSE(ParseJson::parseHistoryInfoFromJson_bz("nope", slide, chat, members));
    EXPECT_TRUE(chat.empty());
    EXPECT_TRUE(members.isEmpty());
}

TEST(OwnLineReaders, UserInformationAndUnwrapping)
{
    EXPECT_TRUE(ParseJson::parseClassInfoFromJson_bz(
        R"({"authInfo":{"lineNodeEnum":"A","userId":"1","roomId":"r","nickname":"小明"}})"));
    // userRole may be a number or, as above, be left out; the nickname is required, as the next
    // case shows.
    EXPECT_TRUE(ParseJson::parseClassInfoFromJson_bz(
        R"({"authInfo":{"lineNodeEnum":"A","userId":"1","roomId":"r","nickname":"n","userRole":2}})"));
    EXPECT_FALSE(
        ParseJson::parseClassInfoFromJson_bz(R"({"authInfo":{"lineNodeEnum":"A","userId":"1","roomId":"r"}})"));
    EXPECT_FALSE(ParseJson::parseClassInfoFromJson_bz("[]"));

    QJsonObject object;
    EXPECT_TRUE(ParseJson::paserFormParlixSDKJson(R"({"msg":{"data":"{\"a\":1}"}})", object));
    EXPECT_EQ(object.value("a").toInt(), 1);
    object.insert("kept", 1);
    // Without "data" the unwrapping fails and leaves the output as it was.
    EXPECT_FALSE(ParseJson::paserFormParlixSDKJson(R"({"msg":{}})", object));
    EXPECT_TRUE(object.contains("kept"));
    QJsonArray array;
    EXPECT_TRUE(ParseJson::paserFormParlixSDKJson(R"({"msg":{"data":"[1]"}})", array));
    EXPECT_FALSE(ParseJson::paserFormParlixSDKJson(R"({"msg":{"data":"{}"}})", array));
}

TEST(OwnLineReaders, BoardDataGivesStrokesInOrder)
{
    // The content is a run of objects with nothing between them, which is no single JSON document,
    // so the strokes have to be split apart before they can be parsed.
    const QList<BoardStroke> strokes
        = ParseJson::parseBoardDataFromJson_bz(R"({"content":"1,2,3,4","color":""}{"content":"5,6","color":"red"})");
    ASSERT_EQ(strokes.size(), 2);
    EXPECT_EQ(strokes[0].points, QList<VPoint>({ { 1, 2 }, { 3, 4 } }));
    // An empty colour is handed on as empty, so choosing a default is left to the caller.
    EXPECT_TRUE(strokes[0].color.isEmpty());
    EXPECT_EQ(strokes[1].color, "red");
    EXPECT_TRUE(ParseJson::parseBoardDataFromJson_bz("").isEmpty());
    EXPECT_TRUE(ParseJson::parseBoardDataFromJson_bz("garbage").isEmpty());
    // Stray text before another closing brace spoils the whole input: not even the first object,
    // complete by itself, comes out as a stroke.
    const QList<BoardStroke> odd = ParseJson::parseBoardDataFromJson_bz(R"({"content":"1,2"}3})");
    EXPECT_TRUE(odd.isEmpty());
}

TEST(OwnLineCourseware, DynamicDocumentsAndSafeIds)
{
    // Dynamic needs both a slide count of 0 and ".json" in small letters. The match is not tied to
    // the end of the id, so "a.jsonx" counts, while "lesson.json" with 3 slides does not.
    const struct
    {
        const char* docId;
        int slideCount;
        bool dynamic;
    } cases[] = { { "lesson.json", 0, true }, { "a.jsonx", 0, true }, { "lesson.json", 3, false },
        { "lesson.JSON", 0, false }, { "lesson", 0, false } };
    for (const auto& c : cases)
        EXPECT_EQ(ParlixSDkWrapper::isDynamicCourseware({ c.docId, 0, c.slideCount }), c.dynamic) << c.docId;

    // An id passes only if it can serve as a single file name. Both kinds of separator, an
    // embedded zero character and two dots in a row are refused, the dots even inside "x..y"; a
    // single dot within a name is fine.
    const std::pair<QString, bool> ids[] = {
        { "doc-123", true },
        { QString::fromUtf8("课件一"), true },
        { "a.b", true },
        { "", false },
        { ".", false },
        { "..", false },
        { "../x", false },
        { "a/b", false },
        { "a\\b", false },
        { "x..y", false },
        { QString("a") + QChar(0) + "b", false },
    };
    for (const auto& [id, safe] : ids)
        EXPECT_EQ(PPTData::isSafeFileName(id), safe) << id.toStdString();
}

TEST(OwnLineBuilders, ChatMessageHasItsKeysInOrder)
{
    ClassInfo info;
    info.alias = QString::fromUtf8("小明");
    info.role = "2";
    info.classroom = "C";
    info.userId = "U";
    const QString first = ParseJson::buildChatMsgJson_bz(info, QString::fromUtf8("老师好"));
    const QString second = ParseJson::buildChatMsgJson_bz(info, "T");
    // Anchored at both ends, so a missing, extra or moved key fails; only the two parts of the
    // timestamp may vary, and they are captured. The x delimiter is needed because the pattern
    // contains a bracket followed by a quote, which would end a plain raw string.
    const QRegularExpression shape(QString::fromUtf8(
        R"x(^\{"alias":"小明","msg":\{"alias":"小明","data":"老师好","msgtype":"1","role":"2","roomid":"C",)x"
        R"x("userid":"U"\},"msgid":"203","role":"2","roomid":"C","timestamp":"(\d+)_(\d+)","userid":"U",)x"
        R"x("version":1\}$)x"));
    const QRegularExpressionMatch a = shape.match(first);
    ASSERT_TRUE(a.hasMatch()) << first.toStdString();
    const QJsonObject b = QJsonDocument::fromJson(second.toUtf8()).object();
    const QStringList stamp = b.value("timestamp").toString().split('_');
    ASSERT_EQ(stamp.size(), 2);
    // The second part goes up by one with each message, which keeps two stamps distinct even when
    // the first part is equal. No other message may be built between the two.
    EXPECT_EQ(stamp[1].toLongLong(), a.captured(2).toLongLong() + 1);
    EXPECT_GE(stamp[0].toLongLong(), a.captured(1).toLongLong());
}

TEST(OwnLineBuilders, LineAndCoursewareStatus)
{
    ClassInfo info;
    info.userId = "U";
    const QJsonObject line = QJsonDocument::fromJson(ParseJson::buildLineJson_bz(info, "1,2,3,4").toUtf8()).object();
    EXPECT_EQ(line.value("msgid").toString(), "203");
    const QJsonObject body = line.value("msg").toObject();
    EXPECT_EQ(body.value("msgtype").toString(), "10");
    // The line travels as a JSON text inside the message, so it is compared as a string and not as
    // an object.
    EXPECT_EQ(body.value("data").toString(), R"({"color":"blue","content":"1,2,3,4"})");
    // No role was set here; a fresh ClassInfo already carries "2".
    EXPECT_EQ(body.value("role").toString(), "2");
    EXPECT_EQ(line.value("version").toInt(), 1);

    const QJsonObject status
        = QJsonDocument::fromJson(ParseJson::buildDWCStatusJson_bz(info, "data", R"({"page":1})").toUtf8()).object();
    EXPECT_EQ(status.value("msgid").toString(), "208");
    EXPECT_EQ(status.value("msg").toObject().value("msgtype").toString(), "data");
    // The payload stays a text as given, although it holds JSON.
    EXPECT_EQ(status.value("msg").toObject().value("data").toString(), R"({"page":1})");
}

// Names and document ids outside Latin-1 come through a read and a build unchanged.
TEST(OwnLineBuilders, NonAsciiTextsSurviveReadAndBuild)
{
    // The last character takes two UTF-16 units, so a conversion that handles single units or goes
    // through Latin-1 would damage it.
    const QString name = QString::fromUtf8("王小明😀");
    PPTData slide;
    QJsonObject record;
    record.insert("docId", name);
    ASSERT_TRUE(ParseJson::parsePPTInfoFromJson_bz(ParseJson::getStrJson(record), slide));
    EXPECT_EQ(slide.docId, name);

    ClassInfo info;
    info.alias = name;
    ChatMsgData chat;
    ASSERT_TRUE(ParseJson::parseChatMsgFromJson_bz(ParseJson::buildChatMsgJson_bz(info, name).toUtf8(), chat));
    EXPECT_EQ(chat.msg, name);
    // The builder writes the role as a text and the reader turns it into a number, so the default
    // "2" comes back as 2.
    EXPECT_EQ(chat.role, 2);
    const QJsonObject built = QJsonDocument::fromJson(ParseJson::buildChatMsgJson_bz(info, "x").toUtf8()).object();
    EXPECT_EQ(built.value("alias").toString(), name);
}
