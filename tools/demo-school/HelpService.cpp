/*
 * Keeps the latest help request of each class in memory and reports it as HTTP replies and as JSON
 * text. The POST route checks the sign-in, the class and the issue ids, then overwrites the
 * class's entry with a status, the issues and the time. No timer runs: studentHelp works out at
 * each read whether an open request has grown old enough to count as resolved, and helpJson builds
 * on that. The requests and settings are used under m_lock, as route handlers can run on several
 * threads; the catalogue is constant and needs no lock.
 */
#include "HelpService.h"

#include "ClassroomService.h"

#include "DemoJson.h"

#include <cjson/cJSON.h>
#include <httplib.h>

#include <cstdlib>
#include <memory>
#include <sstream>

namespace {

using JsonPtr = DemoJson::Ptr;

// The first two words are also spelled out in the POST route's pattern, so they have to change
// together.
const char kHavingProblem[] = "StudentHavingProblem";
const char kCancel[] = "StudentCancel";
const char kResolved[] = "StudentResolved";

bool knownClass(const std::string& classId)
{
    for (const ClassroomService::DemoClass& c : ClassroomService::classes()) {
        if (c.classId == classId)
            return true;
    }
    return false;
}

// The issue ids of a request: the body's "issue" array, else the query's "issue" text ("3,7").
bool requestIssues(const httplib::Request& req, std::vector<int>& ids)
{
    // An empty body or one that is not JSON parses to null, and then the query decides. A body
    // with an "issue" array wins even when the array is empty.
    JsonPtr body(cJSON_Parse(req.body.c_str()), cJSON_Delete);
    const cJSON* list = body ? cJSON_GetObjectItemCaseSensitive(body.get(), "issue") : nullptr;
    if (cJSON_IsArray(list)) {
        const cJSON* item = nullptr;
        cJSON_ArrayForEach(item, list)
        {
            // One wrong item refuses the whole list. Ids read before it stay in the vector, so a
            // caller must not use them after false.
            if (!cJSON_IsNumber(item))
                return false;
            ids.push_back(item->valueint);
        }
        return true;
    }
    // A missing parameter reads as empty text, which gives no ids and still returns true; the
    // route itself refuses an empty list for a new request.
    std::stringstream text(req.get_param_value("issue"));
    std::string part;
    while (std::getline(text, part, ',')) {
        char* end = nullptr;
        const long id = std::strtol(part.c_str(), &end, 10);
        // "3,7" gives 3 and 7, while "3,,7" fails at its empty part and "3x" at the x.
        if (part.empty() || *end != '\0')
            return false;
        ids.push_back(static_cast<int>(id));
    }
    return true;
}

} // namespace

HelpService::HelpService(const DemoChildren& children)
    : HelpService(children, Settings())
{ }

HelpService::HelpService(const DemoChildren& children, Settings settings)
    : m_children(children)
    , m_settings(settings)
{ }

HelpService::Settings HelpService::settingsFromEnvironment()
{
    Settings settings;
    // Without the variable the default of Settings stays. Text that does not start with a number
    // becomes 0, so a request then reads as resolved at once.
    if (const char* ms = std::getenv("DEMO_HELP_RESOLVE_MS"))
        settings.resolveAfterMs = std::atoi(ms);
    return settings;
}

// Also acts on requests already made, because their age is compared with this value at each read.
// Raising it can make a request that read as resolved read as open again.
void HelpService::setResolveAfterMs(int ms)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_settings.resolveAfterMs = ms;
}

const std::vector<HelpService::HelpType>& HelpService::catalogue()
{
    // Built once at the first call and constant from then on, so the pointers that issue() hands
    // out stay valid after it returns.
    static const std::vector<HelpType> types = {
        { "声音问题",
            { { 3, "Can't hear the teacher", "听不到老师的声音", "请检查扬声器是否打开" },
                { 7, "The teacher can't hear me", "老师听不到我的声音", "请检查麦克风是否静音" } } },
        { "画面问题",
            { { 5, "Can't see the teacher", "看不到老师的画面", "请退出教室重新进入" },
                { 9, "The slides don't move", "课件不动了", "请点击刷新按钮" } } },
    };
    return types;
}

const HelpService::Issue* HelpService::issue(int id)
{
    for (const HelpType& type : catalogue()) {
        for (const Issue& i : type.issues) {
            if (i.id == id)
                return &i;
        }
    }
    return nullptr;
}

std::string HelpService::catalogueJson()
{
    // Only the root is owned here: every node added below it is freed with it.
    JsonPtr root(cJSON_CreateObject(), cJSON_Delete);
    cJSON_AddNumberToObject(root.get(), "code", 200);
    cJSON* data = cJSON_AddArrayToObject(root.get(), "data");
    for (const HelpType& type : catalogue()) {
        cJSON* entry = cJSON_CreateObject();
        cJSON_AddStringToObject(entry, "helpType", type.helpType.c_str());
        cJSON* list = cJSON_AddArrayToObject(entry, "issueList");
        for (const Issue& i : type.issues) {
            cJSON* item = cJSON_CreateObject();
            cJSON_AddNumberToObject(item, "id", i.id);
            cJSON_AddStringToObject(item, "enIssue", i.enIssue.c_str());
            cJSON_AddStringToObject(item, "cnIssue", i.cnIssue.c_str());
            cJSON_AddStringToObject(item, "proposal", i.proposal.c_str());
            cJSON_AddItemToArray(list, item);
        }
        cJSON_AddItemToArray(data, entry);
    }
    return DemoJson::print(root.get());
}

HelpService::StudentHelp HelpService::studentHelp(const std::string& classId) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    const auto it = m_requests.find(classId);
    if (it == m_requests.end())
        return {};
    // The copy is changed and the stored entry is not. With 8000 ms a request reads as open at
    // 7999 ms and as resolved, with no issues, from 8000 ms on. A cancelled one does not age.
    StudentHelp help = it->second.help;
    if (help.status == kHavingProblem && m_settings.resolveAfterMs >= 0
        && Clock::now() - it->second.at >= std::chrono::milliseconds(m_settings.resolveAfterMs)) {
        help.status = kResolved;
        help.issues.clear();
    }
    return help;
}

std::string HelpService::helpJson(const std::string& classId) const
{
    const StudentHelp help = studentHelp(classId);
    JsonPtr root(cJSON_CreateObject(), cJSON_Delete);
    // Without a request the object stays empty. A cancelled or resolved request still gets its
    // status, with an empty "STUDENT" array.
    if (!help.status.empty()) {
        cJSON_AddStringToObject(root.get(), "STUDENT_STATUS", help.status.c_str());
        cJSON* list = cJSON_AddArrayToObject(root.get(), "STUDENT");
        for (int id : help.issues) {
            cJSON* item = cJSON_CreateObject();
            cJSON_AddNumberToObject(item, "id", id);
            const Issue* known = issue(id);
            cJSON_AddStringToObject(item, "cnIssue", known ? known->cnIssue.c_str() : "");
            cJSON_AddItemToArray(list, item);
        }
    }
    return DemoJson::print(root.get());
}

// The handlers keep this pointer, so the service has to outlive the server's use of them.
void HelpService::registerOn(httplib::Server& server)
{
    server.Get("/rest/classroomgw/api/learning/help/role/student/issues",
        [this](const httplib::Request& req, httplib::Response& res) {
            if (!m_children.byAuthorization(req.get_header_value("Authorization"))) {
                DemoJson::reply(res, 401, "no authorization");
                return;
            }
            res.set_content(catalogueJson(), "application/json");
        });
    server.Post(R"(/rest/classroomgw/api/learning/help/class/([^/]+)/status/(StudentHavingProblem|StudentCancel))",
        [this](const httplib::Request& req, httplib::Response& res) {
            if (!m_children.byAuthorization(req.get_header_value("Authorization"))) {
                DemoJson::reply(res, 401, "no authorization");
                return;
            }
            const std::string classId = req.matches[1].str();
            if (!knownClass(classId)) {
                DemoJson::reply(res, 404, "no such class");
                return;
            }
            std::vector<int> ids;
            // The list is read before the kind of request is looked at, so a malformed list
            // refuses a cancellation too, though its ids are not stored.
            if (!requestIssues(req, ids)) {
                DemoJson::reply(res, 400, "bad issue list");
                return;
            }
            const bool cancel = req.matches[2].str() == kCancel;
            if (!cancel) {
                if (ids.empty()) {
                    DemoJson::reply(res, 400, "no issue");
                    return;
                }
                // Every id is checked before anything is stored, so a refused request leaves the
                // class's earlier state as it was.
                for (int id : ids) {
                    if (!issue(id)) {
                        DemoJson::reply(res, 400, "unknown issue");
                        return;
                    }
                }
            }
            {
                std::lock_guard<std::mutex> lock(m_lock);
                // A class has one entry, whichever child asks: a new request replaces the old one
                // and starts its time again. A cancellation without an earlier request is stored
                // as well.
                Request& request = m_requests[classId];
                request.help.status = cancel ? kCancel : kHavingProblem;
                request.help.issues = cancel ? std::vector<int>() : ids;
                request.at = Clock::now();
            }
            DemoJson::reply(res, 200, "ok");
        });
}
