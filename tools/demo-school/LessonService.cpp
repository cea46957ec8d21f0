/*
 * Answers the classroom screen's questions about a demo class from a fixed lesson table, joined
 * with the child's and the classroom service's data. Each route first finds the child and then the
 * lesson, and the first step that fails has already written the error reply, so the handler just
 * returns. Successful replies share one wrapper with a code and a "data" value.
 */
#include "LessonService.h"

#include "ClassroomService.h"
#include "DemoJson.h"

#include <cjson/cJSON.h>
#include <httplib.h>

#include <memory>
#include <vector>

namespace {

using JsonPtr = DemoJson::Ptr;

// Takes over data, which must not belong to another tree: the root frees it after printing.
void replyData(httplib::Response& res, cJSON* data)
{
    JsonPtr root(cJSON_CreateObject(), cJSON_Delete);
    cJSON_AddNumberToObject(root.get(), "code", 200);
    cJSON_AddItemToObject(root.get(), "data", data);
    res.set_content(DemoJson::print(root.get()), "application/json");
}

} // namespace

LessonService::LessonService(const DemoChildren& children)
    : m_children(children)
{ }

const LessonService::Lesson* LessonService::lessonOf(const std::string& classId)
{
    // Built at the first call, with class ids taken from the classroom service so that both know
    // the same classes. The table does not change afterwards, so returned pointers stay valid.
    static const std::vector<Lesson> lessons = {
        { ClassroomService::ownLineClass().classId, "Animals on the Farm", "Unit 3", "LEVEL_2", "Ms. Lumo", 3 },
        { ClassroomService::vendorLineClass().classId, "Colours of the Rainbow", "Unit 5", "LEVEL_1", "Mr. Venxo", 2 },
        { ClassroomService::coursewareClass().classId, "Animals Quiz", "Unit 3", "LEVEL_2", "Ms. Lumo", 3 },
    };
    for (const Lesson& lesson : lessons) {
        if (lesson.classId == classId)
            return &lesson;
    }
    return nullptr;
}

void LessonService::registerOn(httplib::Server& server)
{
    // The child of the request, or null after an error reply; studentId (when the request has to carry one)
    // must be the child's own.
    const auto childOf = [this](const httplib::Request& req, httplib::Response& res,
                             bool needsStudentId) -> const DemoChildren::Child* {
        const DemoChildren::Child* child = m_children.byAuthorization(req.get_header_value("Authorization"));
        if (!child) {
            DemoJson::reply(res, 401, "no authorization");
            return nullptr;
        }
        // A missing parameter reads as empty text and is compared like any other value.
        if (needsStudentId && req.get_param_value("studentId") != child->studentId) {
            DemoJson::reply(res, 403, "another student");
            return nullptr;
        }
        return child;
    };
    // Expects the class id as the first group of the route's pattern. After null the 404 is
    // already written.
    const auto lessonOrError = [](const httplib::Request& req, httplib::Response& res) -> const Lesson* {
        const Lesson* lesson = lessonOf(req.matches[1].str());
        if (!lesson)
            DemoJson::reply(res, 404, "no such class");
        return lesson;
    };

    // The handlers copy both helpers, because these locals end with registerOn while the handlers
    // live on in the server. The copied childOf still points to this service, which has to outlive
    // them.
    server.Get(R"(/rest/classroomgw/api/learning/class/([^/]+)/users)",
        [childOf, lessonOrError](const httplib::Request& req, httplib::Response& res) {
            const DemoChildren::Child* child = childOf(req, res, true);
            // The lesson is looked up only for an accepted child; otherwise a 404 would overwrite
            // the 401 or 403.
            const Lesson* lesson = child ? lessonOrError(req, res) : nullptr;
            if (!lesson)
                return;
            cJSON* data = cJSON_CreateObject();
            // The new object belongs to data, so nothing here has to be freed on its own.
            cJSON* student = cJSON_AddObjectToObject(data, "student");
            cJSON_AddStringToObject(student, "name", child->userName.c_str());
            // The English name, gender and avatar are fixed and the same for every child; only the
            // name and the id come from the child's record.
            cJSON_AddStringToObject(student, "englishName", "Ming");
            cJSON_AddStringToObject(student, "id", child->studentId.c_str());
            cJSON_AddStringToObject(student, "gender", "MALE");
            cJSON_AddStringToObject(student, "avatar", "default");
            cJSON* teacher = cJSON_AddObjectToObject(data, "teacher");
            cJSON_AddStringToObject(teacher, "showName", lesson->teacherName.c_str());
            // The lesson table has no teacher id, so it is looked up by class id. If no class
            // matched, the reply would simply lack "id".
            for (const auto& demoClass : ClassroomService::classes()) {
                if (demoClass.classId == lesson->classId)
                    cJSON_AddStringToObject(teacher, "id", demoClass.teacherId.c_str());
            }
            replyData(res, data);
        });
    server.Get(R"(/rest/classroomgw/api/learning/class/([^/]+)/stars/info)",
        [childOf, lessonOrError](const httplib::Request& req, httplib::Response& res) {
            const Lesson* lesson = childOf(req, res, true) ? lessonOrError(req, res) : nullptr;
            // Here "data" is a bare number, for instance 3 for the own-line class, and not an
            // object.
            if (lesson)
                replyData(res, cJSON_CreateNumber(lesson->stars));
        });
    server.Get(R"(/rest/classroomgw/api/learning/class/([^/]+)/lessons)",
        [childOf, lessonOrError](const httplib::Request& req, httplib::Response& res) {
            // This route passes false, so a signed-in child gets the lesson without naming a
            // studentId.
            const Lesson* lesson = childOf(req, res, false) ? lessonOrError(req, res) : nullptr;
            if (!lesson)
                return;
            cJSON* data = cJSON_CreateObject();
            cJSON_AddStringToObject(cJSON_AddObjectToObject(data, "lessonDto"), "name", lesson->lessonName.c_str());
            cJSON* unit = cJSON_AddObjectToObject(data, "unitDTO");
            cJSON_AddStringToObject(unit, "nameInLevel", lesson->unitName.c_str());
            cJSON_AddStringToObject(unit, "level", lesson->level.c_str());
            replyData(res, data);
        });
}
