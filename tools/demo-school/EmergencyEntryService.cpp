/*
 * Answers a client that asks whether the emergency way into class is on and which classes a child
 * has. Both API routes go through one check of sign-in, routing header and student id, which
 * either yields the child or has already written the refusal. The class list is a fixed timetable
 * laid out around the current time, and its started entry carries the own-line class's id, which
 * ClassroomService can authorize. Teacher photos come from disk without that check.
 */
#include "EmergencyEntryService.h"

#include "ClassroomService.h"

#include <cjson/cJSON.h>
#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

#ifndef DEMO_SCHOOL_PICTURES_DIR
#define DEMO_SCHOOL_PICTURES_DIR "pictures"
#endif

namespace {

using JsonPtr = std::unique_ptr<cJSON, decltype(&cJSON_Delete)>;

std::string print(cJSON* root)
{
    char* text = cJSON_PrintUnformatted(root);
    std::string out = text ? text : "";
    cJSON_free(text);
    return out;
}

// Writes the same number as HTTP status and as JSON code. Callers must return right afterwards, or
// a later set_content would replace this body.
void refuse(httplib::Response& res, int status, const char* message)
{
    res.status = status;
    JsonPtr root(cJSON_CreateObject(), cJSON_Delete);
    cJSON_AddNumberToObject(root.get(), "code", status);
    cJSON_AddStringToObject(root.get(), "msg", message);
    res.set_content(print(root.get()), "application/json");
}

struct Lesson
{
    // Negative values lie in the past: -240 is a class that began four hours ago. The status text
    // isn't derived from this number, so the two must be kept in agreement by hand.
    int minutesFromNow; // start relative to now
    const char* status;
    const char* course;
    const char* lessonNumber;
    const char* unitNumber;
    const char* teacher;
    long long teacherId;
};

// Seven classes: three pages of cards at three to a page.
const Lesson kLessons[] = {
    { -240, "FINISHED", "英语 一对一", "Lesson 1", "Unit 3", "Anna", 7003 },
    { -120, "FINISHED", "数学 一对一", "Lesson 4", "Unit 2", "Li", 7004 },
    { -2, "STARTED", "英语 一对一", "Lesson 2", "Unit 3", "Anna", 7001 },
    { 60, "NOT_STARTED", "科学 小班课", "Lesson 5", "Unit 1", "Wang", 7005 },
    { 120, "NOT_STARTED", "数学 一对一", "Lesson 5", "Unit 2", "Li", 7004 },
    { 180, "NOT_STARTED", "英语 一对一", "Lesson 3", "Unit 3", "Anna", 7003 },
    { 240, "NOT_STARTED", "美术 小班课", "Lesson 1", "Unit 1", "Zhao", 7006 },
};

constexpr long long kEnterMinutesEarly = 30; // a class may be entered this long before it starts

} // namespace

EmergencyEntryService::EmergencyEntryService(const DemoChildren& children, Settings settings)
    : m_children(children)
    , m_settings(std::move(settings))
{ }

EmergencyEntryService::Settings EmergencyEntryService::settingsFromEnvironment()
{
    // Unless the switch is set, the defaults declared with Settings apply.
    Settings settings;
    const char* urgent = std::getenv("DEMO_MVP_URGENT");
    // Only the exact text 1 turns the urgent entry on; values such as true or 01 leave it off.
    if (urgent && std::strcmp(urgent, "1") == 0) {
        settings.urgent = true;
        settings.note = "今天网页上课暂时不可用，请点“去上课”从这里进入教室。";
    }
    return settings;
}

// check compares this text with the request header as a whole, so spaces, order and the final
// semicolon all count. Changing it here means clients must send the new text.
const char* EmergencyEntryService::routeOverride()
{
    return "/svc/classroom-gateway => /svc/classroom-gateway-qos-d23;/svc/drovik => /svc/drovik-qos-d23;";
}

std::string EmergencyEntryService::statusJson() const
{
    JsonPtr root(cJSON_CreateObject(), cJSON_Delete);
    cJSON_AddNumberToObject(root.get(), "code", 0);
    cJSON* data = cJSON_AddObjectToObject(root.get(), "data");
    cJSON_AddStringToObject(data, "normalEntry", "ON");
    // The normal entry is reported as ON regardless of the settings; only the urgent one follows
    // them.
    cJSON_AddStringToObject(data, "urgentEntry", m_settings.urgent ? "ON" : "OFF");
    cJSON_AddStringToObject(data, "urgentNote", m_settings.note.c_str());
    cJSON_AddNumberToObject(data, "ri", m_settings.interval);
    return print(root.get());
}

// The time is a parameter, so one call uses a single now for all its lessons and a caller can ask
// for the list at a chosen moment.
std::string EmergencyEntryService::classListJson(
    const DemoChildren::Child& child, long long nowMs, const std::string& base) const
{
    JsonPtr root(cJSON_CreateObject(), cJSON_Delete);
    cJSON_AddNumberToObject(root.get(), "code", 0);
    cJSON* data = cJSON_AddArrayToObject(root.get(), "data");
    long long serial = 9100;
    for (const Lesson& l : kLessons) {
        const bool started = std::strcmp(l.status, "STARTED") == 0;
        // The running class takes the own-line id so that it can really be entered. The others
        // count up from 9101, and the started one doesn't advance the counter: the list reads
        // 9101, 9102, 88, 9103 and on to 9106.
        const std::string classId = started ? ClassroomService::ownLineClass().classId : std::to_string(++serial);
        // The cast makes the product 64-bit before it's added to the epoch time. A lesson at 60
        // starts 3600000 ms after nowMs.
        const long long start = nowMs + static_cast<long long>(l.minutesFromNow) * 60000;
        cJSON* item = cJSON_CreateObject();
        cJSON_AddNumberToObject(item, "classId", std::stod(classId));
        cJSON_AddStringToObject(item, "status", l.status);
        cJSON_AddStringToObject(item, "studentId", child.studentId.c_str());
        cJSON_AddNumberToObject(item, "teacherId", static_cast<double>(l.teacherId));
        cJSON_AddNumberToObject(item, "lessonId", static_cast<double>(serial + 1000));
        cJSON_AddNumberToObject(item, "curriculumVersion", 2);
        cJSON_AddStringToObject(item, "lessonSerial", std::to_string(serial).c_str());
        cJSON_AddStringToObject(item, "lessonNumber", l.lessonNumber);
        cJSON_AddStringToObject(item, "unitNumber", l.unitNumber);
        cJSON_AddStringToObject(item, "courseName", l.course);
        cJSON_AddStringToObject(item, "studentName", child.userName.c_str());
        cJSON_AddStringToObject(item, "teacherName", l.teacher);
        cJSON_AddStringToObject(item, "studentAvatar", "");
        // Without a base address no absolute link can be formed, so the avatar is sent as an empty
        // string.
        const std::string avatar
            = base.empty() ? std::string() : base + "/mvp/teacher/" + std::to_string(l.teacherId) + ".png";
        cJSON_AddStringToObject(item, "teacherAvatar", avatar.c_str());
        cJSON_AddNumberToObject(item, "scheduledDateTime", static_cast<double>(start));
        // The lesson 60 minutes ahead opens 30 minutes from now, while the one that started 2
        // minutes ago has been open for 32.
        cJSON_AddNumberToObject(item, "ableToEnterDt", static_cast<double>(start - kEnterMinutesEarly * 60000));
        cJSON_AddItemToArray(data, item);
    }
    return print(root.get());
}

// Returns the signed-in child, or null once the refusal is in res, so callers must add nothing to
// the response on null.
const DemoChildren::Child* EmergencyEntryService::check(const httplib::Request& req, httplib::Response& res) const
{
    const std::string authorization = req.get_header_value("Authorization");
    const DemoChildren::Child* child = m_children.byAuthorization(authorization);
    // The second header is compared with the raw first one, before quotes or a Bearer prefix are
    // stripped, so both must be written in the same form. A missing second header counts as
    // different.
    if (!child || req.get_header_value("Authorization-Last") != authorization) {
        refuse(res, 401, "no authorization");
        return nullptr;
    }
    if (req.get_header_value("l5d-ctx-dtab") != routeOverride()) {
        refuse(res, 403, "no route override");
        return nullptr;
    }
    // The id comes from the query string here, not from the path, and a missing parameter is
    // refused as another student.
    if (req.get_param_value("studentId") != child->studentId) {
        refuse(res, 403, "another student");
        return nullptr;
    }
    return child;
}

void EmergencyEntryService::registerOn(httplib::Server& server)
{
    server.Get(
        "/api/qosurgent/classroom/student/pcapp/status", [this](const httplib::Request& req, httplib::Response& res) {
            // The child itself isn't needed, as the status is the same for everyone who passes the
            // check.
            if (check(req, res))
                res.set_content(statusJson(), "application/json");
        });
    server.Get("/api/qosclass/classinfo/student/pcapp", [this](const httplib::Request& req, httplib::Response& res) {
        const DemoChildren::Child* child = check(req, res);
        if (!child)
            return;
        const long long now
            = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                  .count();
        res.set_content(classListJson(*child, now, "http://" + req.get_header_value("Host")), "application/json");
    });
    // The teachers' photos (painted by tools/imagegen --teachers), open to anyone like a picture server.
    server.Get(R"(/mvp/teacher/(\d+)\.png)", [](const httplib::Request& req, httplib::Response& res) {
        // The route pattern admits digits only, so the file name is the teacher id, as in the
        // avatar links of the class list. An id without a picture gets the 404 below.
        std::ifstream file(
            std::string(DEMO_SCHOOL_PICTURES_DIR) + "/teachers/" + req.matches[1].str() + ".png", std::ios::binary);
        if (!file) {
            refuse(res, 404, "no photo");
            return;
        }
        res.set_content(
            std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()), "image/png");
    });
}
