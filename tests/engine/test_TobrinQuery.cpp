/*
 * Checks how one reader turns a service reply into a TobrinQueryResult. The first test runs a
 * table of replies, each against a new record that is spoiled beforehand, so that a field the
 * reply doesn't mention has to be reset and not merely left alone. The second test covers the
 * event texts and the non-ASCII issue texts, which the table leaves out.
 */
#include "ParseJson.h"

#include <gtest/gtest.h>

// One reply and the record expected from it. A status of -1 means that the reply gave no usable
// status.
struct TobrinCase
{
    const char* body;
    bool result;
    bool eventSwitch;
    const char* lineCode;
    int teacherStatus;
    int studentStatus;
    QMap<int, QString> studentIssues;
    int demoStatus;
    const char* demoUrl;
};

TEST(TobrinQuery, RepliesGiveTheirRecords)
{
    // Status names map to 0 for resolved, 1 for having a problem and 2 for cancelled, and their
    // case matters. A problem counts only with a non-empty issue list; otherwise the status stays
    // -1. Issues are keyed by id, so for two entries with id 1 the later "z" wins. The line code
    // is taken only along with an event, as "0" when absent. Only the first demo url is used.
    const TobrinCase cases[] = {
        { R"({"event":{"type":"switch","eventSwitch":true},"lineCode":2})", true, true, "2", -1, -1, {}, -1, "" },
        { R"({"event":{"type":"switch","eventSwitch":true}})", true, true, "0", -1, -1, {}, -1, "" },
        { R"({"lineCode":3})", true, false, "", -1, -1, {}, -1, "" },
        { R"({"help":{"STUDENT_STATUS":"StudentHavingProblem","STUDENT":[{"id":2,"cnIssue":"b"},{"id":1,"cnIssue":"a"}]}})",
            true, false, "", -1, 1, { { 1, "a" }, { 2, "b" } }, -1, "" },
        { R"({"help":{"STUDENT_STATUS":"StudentHavingProblem","STUDENT":[{"id":1,"cnIssue":"a"},{"id":1,"cnIssue":"z"}]}})",
            true, false, "", -1, 1, { { 1, "z" } }, -1, "" },
        { R"({"help":{"STUDENT_STATUS":"StudentHavingProblem","STUDENT":[]}})", true, false, "", -1, -1, {}, -1, "" },
        { R"({"help":{"STUDENT_STATUS":"StudentHavingProblem"}})", true, false, "", -1, -1, {}, -1, "" },
        { R"({"help":{"STUDENT_STATUS":"studentcancel"}})", true, false, "", -1, 2, {}, -1, "" },
        { R"({"help":{"STUDENT_STATUS":"StudentResolved"}})", true, false, "", -1, 0, {}, -1, "" },
        { R"({"help":{"STUDENT_STATUS":""}})", true, false, "", -1, -1, {}, -1, "" },
        { R"({"help":{"STUDENT_STATUS":"studenthavingproblem","STUDENT":[{"id":1}]}})", true, false, "", -1, -1, {}, -1,
            "" },
        { R"({"help":{"TEACHER_STATUS":"TeacherResolved"}})", true, false, "", 0, -1, {}, -1, "" },
        { R"({"help":{"TEACHER_STATUS":"TeacherHavingProblem","TEACHER":[{"id":5,"cnIssue":"t"}]}})", true, false, "",
            1, -1, {}, -1, "" },
        { R"({"projectDemo":{"status":1,"urls":[]}})", true, false, "", -1, -1, {}, 1, "" },
        { R"({"projectDemo":{"urls":["http://a","http://b"]}})", true, false, "", -1, -1, {}, -1, "http://a" },
        { R"([{"event":{"type":"x"}}])", false, false, "", -1, -1, {}, -1, "" },
        { "", false, false, "", -1, -1, {}, -1, "" },
    };
    for (const TobrinCase& c : cases) {
        TobrinQueryResult r;
        // These two values must be gone after the call, even when it returns false, as it does for
        // the empty body.
        r.eventType = "stale";
        r.studentHelp.status = 7;
        EXPECT_EQ(ParseJson::parseTobrinQueryFromJson(c.body, r), c.result) << c.body;
        EXPECT_EQ(r.eventSwitch, c.eventSwitch) << c.body;
        EXPECT_EQ(r.lineCode, QString(c.lineCode)) << c.body;
        EXPECT_EQ(r.teacherHelp.status, c.teacherStatus) << c.body;
        EXPECT_EQ(r.studentHelp.status, c.studentStatus) << c.body;
        EXPECT_EQ(r.studentHelp.issues, c.studentIssues) << c.body;
        EXPECT_EQ(r.projectDemoStatus, c.demoStatus) << c.body;
        EXPECT_EQ(r.projectDemoUrl, QString(c.demoUrl)) << c.body;
        // Replies containing "type" may set an event type of their own, so the check for the
        // cleared "stale" is limited to the others.
        if (!QByteArray(c.body).contains("\"type\"")) {
            EXPECT_EQ(r.eventType, "") << c.body;
        }
    }
}

TEST(TobrinQuery, EventTextsAndTeacherIssues)
{
    TobrinQueryResult r;
    ASSERT_TRUE(ParseJson::parseTobrinQueryFromJson(
        R"({"event":{"type":"t","newType":"forcequit","msg":"请离开"},"help":{"TEACHER_STATUS":"TeacherHavingProblem",)"
        R"("TEACHER":[{"id":9,"cnIssue":"听不到"}]}})",
        r));
    EXPECT_EQ(r.eventType, "t");
    EXPECT_EQ(r.newEventType, "forcequit");
    EXPECT_EQ(r.msg, QString::fromUtf8("请离开"));
    // An event without "eventSwitch" reads as switched off.
    EXPECT_FALSE(r.eventSwitch);
    EXPECT_EQ(r.teacherHelp.issues.value(9), QString::fromUtf8("听不到"));
}
