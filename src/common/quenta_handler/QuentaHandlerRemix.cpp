/*
 * Turns one JavaScript bridge message into a call on NimbraKestra's audio functions. The
 * parameters are parsed first, then the callback is registered under the method and action, and
 * the action picks the path: a media list with a group id, or one track driven by an event number.
 * An action or event number outside the known ones ends in a log entry and no playback call.
 */
#include "QuentaHandler.h"

#include "NimbraKestra.h"
#include "util/JsonUtil.h"
#include "util/RenderUtil.h"

// "aiCourse/remixPlay": groups of effects (actions 0 and 1) and the background track (action 2).

void QuentaHandler::AICourseRemixplay(
    const std::string& method, const std::string& params, CefRefPtr<CefV8Value> callback)
{
    using util::json::GetDictValue;
    CefRefPtr<CefDictionaryValue> dict = CheckDict(method, params);
    if (!dict)
        return;
    const int action = GetDictValue<int>(dict, "action", 0);
    NimbraKestra::setJsBridgeCallback(method, action, callback);
    if (action == 0 || action == 1) {
        const int gid = GetDictValue<int>(dict, "gid", 0);
        const CefString medias = GetDictValue<CefString>(dict, "medias", CefString());
        util::sc(method, (action == 0 ? "play medias:" : "stop medias:") + medias.ToString());
        // Play and stop share this call and differ in the second argument: action 0 passes 1,
        // action 1 passes 4.
        NimbraKestra::AudioCacheAndPlay(medias, action == 0 ? 1 : 4, gid);
        return;
    }
    if (action != 2) {
        util::sc(method, "action unknown" + std::to_string(action));
        return;
    }
    const int event = GetDictValue<int>(dict, "event", 0);
    if (event < 1 || event > 4) {
        util::sc(method, "action: 2 event: " + std::to_string(event) + " unknown");
        return;
    }
    // Only event 1 reads a url; events 2 to 4 pass an empty text even when the message carries
    // one.
    const std::string url = event == 1 ? GetDictValue<CefString>(dict, "url", CefString()).ToString() : std::string();
    util::sc(method, "action: 2 event: " + std::to_string(event) + " url: " + url);
    NimbraKestra::MixingCacheAndPlay(url, event);
}
