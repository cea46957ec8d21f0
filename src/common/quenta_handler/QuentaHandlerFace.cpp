#include "QuentaHandler.h"

#include "NimbraKestra.h"
#include "util/JsonUtil.h"

// "aiCourse/config" and "aiCourse/magicFace": filled by the face stickers. Until then the parameters are checked
// and a magicFace callback is filed, and nothing else happens.

void QuentaHandler::AICourseConfig(const std::string& method, const std::string& params, CefRefPtr<CefV8Value>)
{
    CheckDict(method, params);
}

void QuentaHandler::AICourseMagicFace(
    const std::string& method, const std::string& params, CefRefPtr<CefV8Value> callback)
{
    CefRefPtr<CefDictionaryValue> dict = CheckDict(method, params);
    if (dict)
        NimbraKestra::setJsBridgeCallback(method, util::json::GetDictValue<int>(dict, "action", 0), callback);
}
