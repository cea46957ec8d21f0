/*
 * Feeds service replies to their readers and checks the records they fill, then checks the help
 * request that goes the other way. The payload sits under "data", and a failed read shows as an
 * empty text, 0 or false, depending on the reader. Readers also differ in how they treat earlier
 * content: some overwrite it with defaults, some keep it, some append and one clears it first, so
 * the tests call a reader repeatedly on the same output. Two tests also look for the failure
 * message in the local log.
 */
#include "EngineTestHome.h"
#include "NetRequestData.h"
#include "ParseJson.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

TEST(ServiceReplies, RoomAuthorization)
{
    ClassInfo info;
    const QString url = ParseJson::parseClassURLFromJson(
        R"({"data":{"classroomURL":"https://c/room","teacherId":"123","classId":456,"classroom":"r1","vendor":1,)"
        R"("lineCode":2,"supplierCode":3,"scheduledDateTime":1700000000000,"classDuration":25}})",
        info);
    EXPECT_EQ(url, "https://c/room");
    EXPECT_EQ(info.classroomURL, url);
    // The two ids arrive in different forms, one as a text and one as a number, and both are
    // stored as texts.
    EXPECT_EQ(info.teacherId, "123");
    EXPECT_EQ(info.classId, "456");
    EXPECT_EQ(info.classroom, "r1");
    EXPECT_EQ(info.vendor, 1);
    EXPECT_EQ(info.lineCode, 2);
    EXPECT_EQ(info.supplierCode, 3);
    EXPECT_EQ(info.startTime.toMSecsSinceEpoch(), 1700000000000);
    // The duration is in minutes: 25 put the end 1500 seconds after the start.
    EXPECT_EQ(info.startTime.secsTo(info.endTime), 1500);

    // An empty "data" object still fills the record: members it lacks are reset to defaults, "0"
    // for the id and the epoch for the start, so nothing of the first reply remains in them.
    ASSERT_TRUE(ParseJson::parseClassURLFromJson(R"({"data":{}})", info).isEmpty());
    EXPECT_EQ(info.teacherId, "0");
    EXPECT_EQ(info.startTime.toMSecsSinceEpoch(), 0);

    // A root that is no object is treated differently: the record is not touched at all.
    ClassInfo untouched;
    untouched.classroom = "keep";
    EXPECT_TRUE(ParseJson::parseClassURLFromJson(R"(["data"])", untouched).isEmpty());
    EXPECT_EQ(untouched.classroom, "keep");
    EXPECT_EQ(untouched.role, "2");
}

TEST(ServiceReplies, StarsAndLessonTitle)
{
    EXPECT_EQ(ParseJson::parseStarNumFromJson(R"({"data":3})"), 3);
    // A count sent as a text is not converted. As 0 also stands for an unreadable reply, the
    // caller cannot tell failure from no stars.
    EXPECT_EQ(ParseJson::parseStarNumFromJson(R"({"data":"3"})"), 0);
    EXPECT_EQ(ParseJson::parseStarNumFromJson("[3]"), 0);

    QString lesson = "l", level = "v", unit = "u";
    ASSERT_TRUE(ParseJson::parseClassTitleInfoFromJson(
        R"({"data":{"lessonDto":{"name":"Colours"},"unitDTO":{"nameInLevel":"Unit 1","level":"LEVEL_2_A"}}})", lesson,
        level, unit));
    EXPECT_EQ(lesson, "Colours");
    // The level constant becomes a display text: underscores turn into spaces and the first word
    // keeps only its initial capital.
    EXPECT_EQ(level, "Level 2 A");
    EXPECT_EQ(unit, "Unit 1");
    // A root array passes the syntax check and reads as an empty root: no "data" object.
    EXPECT_FALSE(ParseJson::parseClassTitleInfoFromJson("[1]", lesson, level, unit));
    EXPECT_FALSE(ParseJson::parseClassTitleInfoFromJson("{", lesson, level, unit));
    EXPECT_FALSE(ParseJson::parseClassTitleInfoFromJson(R"({"data":null})", lesson, level, unit));
    // The three failed reads above leave the title of the good reply in place.
    EXPECT_EQ(lesson, "Colours");
    EXPECT_TRUE(enginetest::localLogText().contains("parseLessonInfoFromJson false"));
}

TEST(ServiceReplies, ClassUsers)
{
    UserData student, teacher;
    student.name = "keep";
    ASSERT_TRUE(ParseJson::parseRoomUserInfoFromJson(
        R"({"data":{"teacher":{"showName":"Ms T","id":77,"avatar":"t.png"}}})", student, teacher));
    // The reply names only a teacher, so the student record keeps what it had.
    EXPECT_EQ(student.name, "keep");
    EXPECT_EQ(teacher.name, "Ms T");
    EXPECT_EQ(teacher.id, "77");
    // The role is not part of the reply; it follows from the member the user was found under, 1
    // for the teacher and 2 for the student.
    EXPECT_EQ(teacher.role, 1);
    // The teacher has no avatarUrl and counts as having the default picture, although "avatar"
    // names a file. The student below has an avatarUrl and does not, although "avatar" says
    // Default.
    EXPECT_TRUE(teacher.isDefaultAvatar);
    // A reply without a gender reads as not male.
    EXPECT_FALSE(teacher.isMale);

    ASSERT_TRUE(ParseJson::parseRoomUserInfoFromJson(
        R"({"data":{"student":{"name":"S","englishName":"Sam","id":"5","avatarUrl":"s.png","avatar":"Default",)"
        R"("gender":"MALE"}}})",
        student, teacher));
    EXPECT_EQ(student.name, "S");
    EXPECT_EQ(student.englishName, "Sam");
    EXPECT_EQ(student.id, "5");
    EXPECT_EQ(student.role, 2);
    EXPECT_EQ(student.avatar, "s.png");
    EXPECT_FALSE(student.isDefaultAvatar);
    EXPECT_TRUE(student.isMale);

    EXPECT_FALSE(ParseJson::parseRoomUserInfoFromJson(R"({"data":[]})", student, teacher));
    EXPECT_TRUE(enginetest::localLogText().contains("parseTeacherNameFromJson false"));
}

TEST(ServiceReplies, HelpIssues)
{
    std::map<QString, std::vector<ClassHelpIssue>> issues;
    ASSERT_TRUE(ParseJson::parseHelpIssueFromJson(
        R"({"data":[{"helpType":"A","issueList":[{"id":1,"cnIssue":"一","enIssue":"one","proposal":"p"}]},)"
        R"({"helpType":"A","issueList":[{"id":2},{"id":3}]},{"helpType":"B","issueList":[]},)"
        R"({"helpType":"C","issueList":[{"id":4}]},{"helpType":"C","issueList":[]}]})",
        issues));
    // For a repeated helpType the later list replaces the earlier one, so "A" ends with ids 2 and
    // 3, not with three issues. An empty list has no effect: it creates no key for "B" and does
    // not remove id 4 from "C".
    ASSERT_EQ(issues.size(), 2u);
    ASSERT_EQ(issues["A"].size(), 2u);
    EXPECT_EQ(issues["A"][1].id, 3);
    ASSERT_EQ(issues["C"].size(), 1u);
    // Uses count because issues["B"] would itself create the key.
    EXPECT_EQ(issues.count("B"), 0u);

    // Unlike the title reader, this one empties its output on failure.
    EXPECT_FALSE(ParseJson::parseHelpIssueFromJson("[]", issues));
    EXPECT_TRUE(issues.empty());
}

TEST(ServiceReplies, Skins)
{
    QList<ThemeCategory> categories;
    ASSERT_TRUE(ParseJson::parseThemeCategoryFromJson(
        R"({"data":[{"categoryId":1,"name":"动物","enName":"Animals","imgUrl":"a.png"}]})", categories));
    // The second reply is added to the first, so a caller who wants a fresh list has to empty it
    // beforehand.
    ASSERT_TRUE(ParseJson::parseThemeCategoryFromJson(R"({"data":[{"categoryId":2}]})", categories));
    // A "data" member that is no array counts as an empty reply: the result is true and nothing is
    // added.
    EXPECT_TRUE(ParseJson::parseThemeCategoryFromJson(R"({"data":{}})", categories));
    EXPECT_FALSE(ParseJson::parseThemeCategoryFromJson("{x", categories));
    ASSERT_EQ(categories.size(), 2);
    EXPECT_EQ(categories[0].name, QString::fromUtf8("动物"));
    EXPECT_EQ(categories[0].imgUrl, "a.png");
    EXPECT_EQ(categories[1].categoryId, 2);

    ThemeInfo theme;
    ASSERT_TRUE(ParseJson::parseForceThemeInfoFromJson(
        R"({"data":{"themeId":7,"enName":"Sea","cnName":"海","preImage":"p","applyType":1,"isNew":1}})", theme));
    EXPECT_EQ(theme.themeId, 7);
    EXPECT_EQ(theme.cnName, QString::fromUtf8("海"));
    EXPECT_EQ(theme.applyType, 1);
    EXPECT_EQ(theme.isNew, 1);
    EXPECT_FALSE(ParseJson::parseForceThemeInfoFromJson(R"({"data":"7"})", theme));
    // The failed read leaves the theme from the good reply unchanged.
    EXPECT_EQ(theme.themeId, 7);

    ThemeCategoryList page;
    ASSERT_TRUE(ParseJson::parseThemeListFromJson(
        R"({"data":{"totalPage":3,"curPage":1,"themes":[{"themeId":1},{"themeId":2,"enName":"b"}]}})", page));
    ASSERT_TRUE(ParseJson::parseThemeListFromJson(R"({"data":{"themes":[{"themeId":3}]}})", page));
    EXPECT_FALSE(ParseJson::parseThemeListFromJson(R"({"data":[]})", page));
    // Themes pile up over the pages, two from the first and one from the second, but the page
    // numbers are replaced by each good reply. The second reply has no totalPage, so it drops from
    // 3 to 0.
    ASSERT_EQ(page.themes.size(), 3);
    EXPECT_EQ(page.themes[1].enName, "b");
    EXPECT_EQ(page.totalPage, 0);

    QList<ClassTheme> themes;
    ASSERT_TRUE(ParseJson::parseThemesFromJson(R"({"data":[{"id":1,"enName":"a","cnName":"甲","url":"u"}]})", themes));
    ASSERT_EQ(themes.size(), 1);
    EXPECT_EQ(themes[0].url, "u");
}

TEST(ServiceReplies, HelpRequestBody)
{
    const QJsonObject body
        = QJsonDocument::fromJson(ParseJson::buildSendHelpJson({ { 3, "c" }, { 1, "a" } }, "1024", false).toUtf8())
              .object();
    // The class id is given as a text but has to be sent as a number.
    EXPECT_TRUE(body.value("classId").isDouble());
    EXPECT_EQ(body.value("classId").toInt(), 1024);
    EXPECT_EQ(body.value("status").toString(), "StudentHavingProblem");
    // Only the keys of the issues are sent, in ascending order although 3 was given first.
    EXPECT_EQ(body.value("issue").toArray(), QJsonArray({ 1, 3 }));
    EXPECT_TRUE(body.contains("ua"));
    const QMap<QString, QString> params = NetRequestData::defaultPublicParams();
    for (auto it = params.begin(); it != params.end(); ++it) {
        // classId is left out of the comparison because the body holds it as a number, for which
        // toString gives an empty text.
        if (it.key() != "classId") {
            EXPECT_EQ(body.value(it.key()).toString(), it.value()) << it.key().toStdString();
        }
    }

    const QString cancel = ParseJson::buildSendHelpJson({}, "abc", true);
    const QJsonObject cancelBody = QJsonDocument::fromJson(cancel.toUtf8()).object();
    EXPECT_EQ(cancel.toUtf8(), QJsonDocument(cancelBody).toJson(QJsonDocument::Compact)); // compact, keys in order
    EXPECT_EQ(cancelBody.value("status").toString(), "StudentCancel");
    // The default of -1 tells a real 0 from a missing member: "abc" is no number and is sent as 0.
    EXPECT_EQ(cancelBody.value("classId").toInt(-1), 0);
    // With no issues to report, the key is absent and not an empty array.
    EXPECT_FALSE(cancelBody.contains("issue"));
}
