/*
 * Answers an HTTP GET with one show flag, shared by all students and classes; the ids from the
 * path are only echoed in the reply.
 */
#include "SilentDetectionService.h"

#include <cjson/cJSON.h>
#include <httplib.h>

#include <memory>

std::string SilentDetectionService::replyBody(const std::string& studentId, const std::string& classId) const
{
    std::unique_ptr<cJSON, decltype(&cJSON_Delete)> root(cJSON_CreateObject(), cJSON_Delete);
    cJSON_AddNumberToObject(root.get(), "code", 0);
    cJSON* data = cJSON_AddObjectToObject(root.get(), "data");
    cJSON_AddStringToObject(data, "classId", classId.c_str());
    cJSON_AddStringToObject(data, "studentId", studentId.c_str());
    // The flag is atomic and read per reply, so setShow takes effect from the next request even
    // while the server's threads are answering.
    cJSON_AddBoolToObject(data, "silentDetectionShow", m_show.load());
    char* text = cJSON_PrintUnformatted(root.get());
    std::string body = text ? text : "{}";
    cJSON_free(text);
    return body;
}

void SilentDetectionService::registerOn(httplib::Server& server)
{
    // The handler keeps this pointer, so the service must outlive the server's use of the route.
    // Each id is one path segment without slashes.
    server.Get(R"(/api/noncore/v1/student/([^/]+)/class/([^/]+)/silentDetectionInfo)",
        [this](const httplib::Request& req, httplib::Response& res) {
            // A missing header and an empty one both read as empty and end here with 401.
            if (req.get_header_value("Authorization").empty()) {
                res.status = 401;
                res.set_content(R"({"code":401,"msg":"no authorization"})", "application/json");
                return;
            }
            res.set_content(replyBody(req.matches[1], req.matches[2]), "application/json");
        });
}
