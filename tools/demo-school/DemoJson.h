#pragma once
#include <cjson/cJSON.h>

#include <memory>
#include <string>

namespace httplib {
struct Response;
}

// JSON helpers of the demo school's services.
class DemoJson
{
public:
    using Ptr = std::unique_ptr<cJSON, decltype(&cJSON_Delete)>;

    static Ptr object() { return Ptr(cJSON_CreateObject(), cJSON_Delete); }
    // The tree as compact text ("" when it cannot be printed).
    static std::string print(const cJSON* root);
    // A reply {"code": status, "msg": message} with that HTTP status.
    static void reply(httplib::Response& res, int status, const std::string& message);
};
