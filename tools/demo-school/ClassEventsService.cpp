/*
 * Plays a fixed script of classroom events to a polling student. Each accepted request takes the
 * next query number for its class and student, looks up the script step covering that number,
 * merges in the student's current help state and sends the result as JSON. The counter is the only
 * state changed by a request, and the script tables are constant, so a client's polling speed sets
 * how fast the story runs. A second route serves the picture that the project steps link to.
 */
#include "ClassEventsService.h"

#include "ClassroomService.h"
#include "DemoJson.h"
#include "HelpService.h"

#include <cjson/cJSON.h>
#include <httplib.h>

#include <fstream>
#include <iterator>
#include <memory>

#ifndef DEMO_SCHOOL_PICTURES_DIR
#define DEMO_SCHOOL_PICTURES_DIR "pictures"
#endif

namespace {

using JsonPtr = DemoJson::Ptr;

// Scripts by query number; a query every 3 seconds.
struct Span
{
    // Query numbers count from 0 and the end is exclusive: with { 2, 6 } the numbers 2 to 5 get
    // this step and 6 already belongs to the next span.
    int from, to; // [from, to)
    ClassEventsService::Step step;
};

// The returned reference stays valid for the whole run because all the lists are function statics.
// Numbers between spans are deliberate pauses, such as 8 and 9 on the own line.
const std::vector<Span>& scriptOf(const std::string& classId)
{
    // The own-line class: the teacher asks for help, the help is resolved, then the student shows a project.
    static const std::vector<Span> ownLine = {
        { 2, 6, { "TeacherHavingProblem", true, -1 } },
        { 6, 8, { "Solved", false, -1 } },
        { 10, 14, { "", false, 1 } },
        { 14, 15, { "", false, 2 } },
    };
    // The vendor-line class: the project first, then the teacher's help.
    static const std::vector<Span> vendorLine = {
        { 2, 6, { "", false, 1 } },
        { 6, 7, { "", false, 2 } },
        { 8, 12, { "TeacherHavingProblem", true, -1 } },
        { 12, 14, { "Solved", false, -1 } },
    };
    // Classes without a script, such as the courseware class, get this empty list and so an
    // event-free reply to each query.
    static const std::vector<Span> none;
    if (classId == ClassroomService::ownLineClass().classId)
        return ownLine;
    if (classId == ClassroomService::vendorLineClass().classId)
        return vendorLine;
    return none;
}

} // namespace

ClassEventsService::ClassEventsService(const DemoChildren& children)
    : m_children(children)
{ }

// The pointer is kept without ownership or locking, so the help service must outlive this object
// and be set before requests are handled.
void ClassEventsService::setHelpService(const HelpService* help)
{
    m_help = help;
}

ClassEventsService::Step ClassEventsService::stepOf(const std::string& classId, int index)
{
    for (const Span& span : scriptOf(classId)) {
        if (index >= span.from && index < span.to)
            return span.step;
    }
    // The default step has an empty status and -1, which makes eventsJson leave out both objects.
    // Numbers past the last span end here too, so a finished script stays quiet.
    return {};
}

std::string ClassEventsService::eventsJson(
    const Step& step, const std::string& classId, const std::string& studentId, const std::string& base) const
{
    JsonPtr root(cJSON_CreateObject(), cJSON_Delete);
    cJSON_AddNumberToObject(root.get(), "code", 200);
    HelpService::StudentHelp student;
    if (m_help)
        student = m_help->studentHelp(classId);
    // One side's help is enough to create the object, and then both sides are written, the idle
    // one with an empty status and an empty list.
    if (!step.teacherStatus.empty() || !student.status.empty()) {
        cJSON* help = cJSON_AddObjectToObject(root.get(), "help");
        cJSON_AddStringToObject(help, "TEACHER_STATUS", step.teacherStatus.c_str());
        cJSON* teacher = cJSON_AddArrayToObject(help, "TEACHER");
        if (step.teacherIssues) {
            const std::pair<int, const char*> issues[] = { { 3, "听不到学生声音" }, { 7, "看不到学生视频" } };
            for (const auto& issue : issues) {
                cJSON* item = cJSON_CreateObject();
                cJSON_AddNumberToObject(item, "id", issue.first);
                cJSON_AddStringToObject(item, "cnIssue", issue.second);
                // The array takes ownership of the item, so freeing root at the end releases the
                // whole tree.
                cJSON_AddItemToArray(teacher, item);
            }
        }
        cJSON_AddStringToObject(help, "STUDENT_STATUS", student.status.c_str());
        cJSON* list = cJSON_AddArrayToObject(help, "STUDENT");
        for (int id : student.issues) {
            const HelpService::Issue* issue = HelpService::issue(id);
            cJSON* item = cJSON_CreateObject();
            cJSON_AddNumberToObject(item, "id", id);
            // An id without a catalogue entry is still listed, with empty text, instead of
            // dereferencing null.
            cJSON_AddStringToObject(item, "cnIssue", issue ? issue->cnIssue.c_str() : "");
            cJSON_AddItemToArray(list, item);
        }
    }
    if (step.projectDemoStatus != -1) {
        cJSON* demo = cJSON_AddObjectToObject(root.get(), "projectDemo");
        cJSON_AddNumberToObject(demo, "status", step.projectDemoStatus);
        cJSON* urls = cJSON_AddArrayToObject(demo, "urls");
        cJSON_AddItemToArray(urls, cJSON_CreateString((base + "/demo/projectDemo.jpg").c_str()));
    }
    return DemoJson::print(root.get());
}

void ClassEventsService::registerOn(httplib::Server& server)
{
    server.Get(
        R"(/class/([^/]+)/native/student/([^/]+)/events)", [this](const httplib::Request& req, httplib::Response& res) {
            // The three checks run before the counter is touched, so a refused request doesn't use
            // up a script step.
            const DemoChildren::Child* child = m_children.byAuthorization(req.get_header_value("Authorization"));
            if (!child) {
                DemoJson::reply(res, 401, "no authorization");
                return;
            }
            const std::string classId = req.matches[1].str();
            if (req.matches[2].str() != child->studentId) {
                DemoJson::reply(res, 403, "another student");
                return;
            }
            bool known = false;
            for (const auto& demoClass : ClassroomService::classes())
                known = known || demoClass.classId == classId;
            if (!known) {
                DemoJson::reply(res, 404, "no such class");
                return;
            }
            int index = 0;
            {
                // Handlers run on several server threads, so the map is changed under the lock. A
                // new key starts at 0 and the post-increment hands out the old value: the first
                // query gets 0, the second 1.
                std::lock_guard<std::mutex> lock(m_mutex);
                index = m_queries[classId + "/" + child->studentId]++;
            }
            // The picture link is built from the Host header, so it points at the same address the
            // client used to reach the school.
            res.set_content(
                eventsJson(stepOf(classId, index), classId, child->studentId, "http://" + req.get_header_value("Host")),
                "application/json");
        });
    server.Get("/demo/projectDemo.jpg", [](const httplib::Request&, httplib::Response& res) {
        // The file is opened anew for each request, in binary mode so that no byte of the image is
        // translated.
        std::ifstream file(std::string(DEMO_SCHOOL_PICTURES_DIR) + "/projectDemo.jpg", std::ios::binary);
        if (!file) {
            DemoJson::reply(res, 404, "no picture");
            return;
        }
        res.set_content(
            std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()), "image/jpeg");
    });
}
