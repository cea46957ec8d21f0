/*
 * Handles the page's sticker and face-detection calls once util::IsEnableAR allows them.
 * AICourseConfig passes the package address to NimbraKestra::PreConfigSticker and makes no use of
 * the page's callback. AICourseMagicFace files its callback and then switches detection or the
 * sticker on or off by action number.
 */
#include "QuentaHandler.h"

#include "NimbraKestra.h"
#include "util/Config.h"
#include "util/JsonUtil.h"
#include "util/RenderUtil.h"

#include <algorithm>
#include <climits>

// "aiCourse/config" and "aiCourse/magicFace": the sticker package, stickers and face detection.

void QuentaHandler::AICourseConfig(const std::string& method, const std::string& params, CefRefPtr<CefV8Value>)
{
    CefRefPtr<CefDictionaryValue> dict = CheckDict(method, params);
    if (!dict)
        return;
    if (!dict->HasKey("magicFace")) {
        util::sc(method, "unknown config: " + params);
        return;
    }
    if (!util::IsEnableAR()) {
        util::sc(method, "arsticker disabled!");
        return;
    }
    const std::string magicFace = util::json::GetDictValue<CefString>(dict, "magicFace", CefString()).ToString();
    // The value is itself JSON text, so it takes a second parse:
    // {"magicFace":"{\"resUrl\":\"u\"}"} yields "u". Its errors are reported under a separate name
    // to tell them from errors in the outer text.
    CefRefPtr<CefDictionaryValue> face = CheckDict("magicFace/config", magicFace);
    if (!face)
        return;
    const std::string url = util::json::GetDictValue<CefString>(face, "resUrl", CefString()).ToString();
    util::sc(method, "arsticker enabled PreConfigSticker url:" + url);
    NimbraKestra::PreConfigSticker(url);
}

void QuentaHandler::AICourseMagicFace(
    const std::string& method, const std::string& params, CefRefPtr<CefV8Value> callback)
{
    if (!util::IsEnableAR()) {
        util::sc(method, "arsticker disabled!");
        return;
    }
    CefRefPtr<CefDictionaryValue> dict = CheckDict(method, params);
    if (!dict)
        return;
    const int action = util::json::GetDictValue<int>(dict, "action", 0);
    NimbraKestra::setJsBridgeCallback(method, action, callback);
    switch (action) {
    case 0:
        NimbraKestra::openFaceDetect(false, 0);
        util::sc(method, "face detect close");
        break;
    case 1: {
        // The default of 30 applies only to a missing interval; a given one is passed on without a
        // range check.
        const int interval = util::json::GetDictValue<int>(dict, "interval", 30);
        NimbraKestra::openFaceDetect(true, interval);
        util::sc(method, "face detect open with interval: " + std::to_string(interval));
        break;
    }
    case 2:
        NimbraKestra::setStickerWithFilePath("", 0);
        util::sc(method, "sticker close");
        break;
    case 3: {
        const int time = util::json::GetDictValue<int>(dict, "time", 30);
        // Seconds to milliseconds without overflowing (at most about 24 days; none below 0 s).
        const long long ms = static_cast<long long>(time) * 1000;
        // For example 30 becomes 30000, -5 becomes 0, and 3000000 would be 3000000000 and is cut
        // to 2147483647. The first argument is the marker "from_cache", not a path from the page.
        NimbraKestra::setStickerWithFilePath("from_cache", static_cast<int>(std::clamp<long long>(ms, 0, INT_MAX)));
        util::sc(method, "sticker open with time: " + std::to_string(time));
        break;
    }
    default:
        FailAtOnce(method, callback, "action unknown" + std::to_string(action));
        break;
    }
}
