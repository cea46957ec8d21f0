#include "QuentaHandler.h"

#include "NimbraKestra.h"
#include "util/JsonUtil.h"

// "aiCourse/remixPlay": filled by the audio caches. Until then the parameters are checked and the callback is
// filed, and nothing else happens.

void QuentaHandler::AICourseRemixplay(
    const std::string& method, const std::string& params, CefRefPtr<CefV8Value> callback)
{
    CefRefPtr<CefDictionaryValue> dict = CheckDict(method, params);
    if (dict)
        NimbraKestra::setJsBridgeCallback(method, util::json::GetDictValue<int>(dict, "action", 0), callback);
}
