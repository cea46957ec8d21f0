/*
 * Turns cJSON trees into strings and builds the short code-and-message replies that the services
 * send for refusals.
 */
#include "DemoJson.h"

#include <httplib.h>

std::string DemoJson::print(const cJSON* root)
{
    char* text = cJSON_PrintUnformatted(root);
    std::string out = text ? text : "";
    // cJSON allocated this buffer, so it's released with cJSON's own function, after the copy into
    // out.
    cJSON_free(text);
    return out;
}

void DemoJson::reply(httplib::Response& res, int status, const std::string& message)
{
    res.status = status;
    Ptr root = object();
    cJSON_AddNumberToObject(root.get(), "code", status);
    cJSON_AddStringToObject(root.get(), "msg", message.c_str());
    res.set_content(print(root.get()), "application/json");
}
