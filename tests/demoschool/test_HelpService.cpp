/*
 * Drives the help service over real HTTP, from a student's request for help to its cancelling or
 * resolving. The fixture registers the service on a local server, posts with or without a sign-in,
 * and then reads the outcome straight from the service object, so both the status codes and the
 * stored state are checked. Settings decide when an open request counts as resolved, which lets
 * the tests do without waiting.
 */
#include "ClassroomService.h"
#include "DemoChildren.h"
#include "HelpService.h"
#include "SchoolServer.h"

#include <cjson/cJSON.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>
#include <thread>

namespace {

const std::string kClass = ClassroomService::ownLineClass().classId;

// With 0 a request already counts as resolved when it is next read; a negative value leaves it
// open.
HelpService::Settings after(int ms)
{
    HelpService::Settings settings;
    settings.resolveAfterMs = ms;
    return settings;
}

HelpService::Settings never()
{
    return after(-1);
}

std::string path(const std::string& classId, const std::string& status)
{
    return "/rest/classroomgw/api/learning/help/class/" + classId + "/status/" + status;
}

class HelpServiceTest : public ::testing::Test
{
protected:
    // Routes are registered before the server begins to listen, so no request can meet a server
    // without them. The service is made here and not in the constructor because each test picks
    // its own settings.
    void start(HelpService::Settings settings)
    {
        service = std::make_unique<HelpService>(children, settings);
        service->registerOn(school.server);
        port = school.listen();
        ASSERT_GT(port, 0);
    }

    // Gives the HTTP status, or -1 when no answer came at all, which can't be mistaken for a
    // status. An empty authorization leaves the header out altogether instead of sending it blank.
    int post(const std::string& target, const std::string& body, const std::string& authorization)
    {
        httplib::Client client("127.0.0.1", port);
        httplib::Headers headers;
        if (!authorization.empty())
            headers.emplace("Authorization", authorization);
        const auto res = client.Post(target.c_str(), headers, body, "application/json");
        return res ? res->status : -1;
    }

    std::string auth() const { return children.first().authorization; }

    DemoChildren children;
    std::unique_ptr<HelpService> service;
    // Declared after the children and the service, so it is destroyed before them: its destructor
    // stops the server and joins the thread while the objects its handlers use still exist.
    SchoolServer school;
    int port = 0;
};

} // namespace

TEST_F(HelpServiceTest, ARequestIsRecordedReportedOpenAndCancelled)
{
    start(never()); // never resolved by itself
    EXPECT_EQ(service->helpJson(kClass), "{}") << "nothing before a request";
    EXPECT_EQ(
        post(path(kClass, "StudentHavingProblem") + "?issue=3,7", R"({"issue":[3,7],"classId":88})", auth()), 200);
    // The ids are kept as numbers, while the JSON below adds the text of each issue.
    const HelpService::StudentHelp open = service->studentHelp(kClass);
    EXPECT_EQ(open.status, "StudentHavingProblem");
    EXPECT_EQ(open.issues, (std::vector<int> { 3, 7 }));
    EXPECT_EQ(service->helpJson(kClass),
        R"({"STUDENT_STATUS":"StudentHavingProblem","STUDENT":[{"id":3,"cnIssue":"听不到老师的声音"},)"
        R"({"id":7,"cnIssue":"老师听不到我的声音"}]})");

    EXPECT_EQ(post(path(kClass, "StudentCancel") + "?issue=3,7", R"({"issue":[3,7]})", auth()), 200);
    // Cancelling keeps the class's entry with its new status and an empty list; it doesn't go back
    // to the "{}" of a class without a request.
    EXPECT_EQ(service->helpJson(kClass), R"({"STUDENT_STATUS":"StudentCancel","STUDENT":[]})");
    EXPECT_EQ(service->helpJson(ClassroomService::vendorLineClass().classId), "{}") << "each class its own";
}

TEST_F(HelpServiceTest, AnOpenRequestIsResolvedAfterTheSetting)
{
    start(after(0));
    ASSERT_EQ(post(path(kClass, "StudentHavingProblem"), R"({"issue":[5]})", auth()), 200);
    EXPECT_EQ(service->helpJson(kClass), R"({"STUDENT_STATUS":"StudentResolved","STUDENT":[]})");
}

TEST_F(HelpServiceTest, RefusesStrangersUnknownClassesAndBadIssueLists)
{
    start(never());
    // One row for each reason to refuse: no sign-in or an unknown one gives 401, an unknown class
    // or status 404, a bad list 400. A list is refused as a whole, so "3,x" fails although 3 alone
    // is accepted, and so does the id 3 written as a string.
    const struct
    {
        std::string target, body, authorization;
        int status;
    } cases[] = {
        { path(kClass, "StudentHavingProblem"), R"({"issue":[3]})", "", 401 },
        { path(kClass, "StudentHavingProblem"), R"({"issue":[3]})", "Bearer nobody", 401 },
        { path("4242", "StudentHavingProblem"), R"({"issue":[3]})", auth(), 404 },
        { path(kClass, "StudentHavingProblem"), R"({"issue":[]})", auth(), 400 },
        { path(kClass, "StudentHavingProblem"), R"({"issue":[404]})", auth(), 400 },
        { path(kClass, "StudentHavingProblem"), R"({"issue":["3"]})", auth(), 400 },
        { path(kClass, "StudentHavingProblem") + "?issue=3,x", "", auth(), 400 },
        { path(kClass, "SomethingElse"), R"({"issue":[3]})", auth(), 404 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(post(c.target, c.body, c.authorization), c.status) << c.target << " " << c.body;
    // None of the refused requests may have left a trace.
    EXPECT_EQ(service->helpJson(kClass), "{}");
    // The query's list serves when the body has none.
    EXPECT_EQ(post(path(kClass, "StudentHavingProblem") + "?issue=9", "", auth()), 200);
    EXPECT_EQ(service->studentHelp(kClass).issues, std::vector<int> { 9 });
}

TEST_F(HelpServiceTest, CatalogueNeedsASignIn)
{
    start(HelpService::Settings());
    httplib::Client client("127.0.0.1", port);
    const std::string target
        = "/rest/classroomgw/api/learning/help/role/student/issues?studentId=" + children.first().studentId;
    // First without the header, to show that the student's id in the query is not enough.
    const auto refused = client.Get(target.c_str());
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 401);
    const auto res = client.Get(target.c_str(), { { "Authorization", auth() } });
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    // Owns the whole parsed tree; data and first below point into it and must not be freed on
    // their own.
    std::unique_ptr<cJSON, decltype(&cJSON_Delete)> root(cJSON_Parse(res->body.c_str()), cJSON_Delete);
    const cJSON* data = cJSON_GetObjectItemCaseSensitive(root.get(), "data");
    // Also catches an answer that isn't JSON or has no data: cJSON then counts 0, and the test
    // ends before an item is dereferenced.
    ASSERT_EQ(cJSON_GetArraySize(data), 2);
    const cJSON* first = cJSON_GetArrayItem(data, 0);
    EXPECT_STREQ(cJSON_GetObjectItemCaseSensitive(first, "helpType")->valuestring, "声音问题");
    EXPECT_EQ(cJSON_GetArraySize(cJSON_GetObjectItemCaseSensitive(first, "issueList")), 2);
}
