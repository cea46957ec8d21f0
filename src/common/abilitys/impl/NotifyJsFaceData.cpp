/*
 * Turns a face engine event into a message with the method "arEngineEvent" and passes it to
 * CallJs. A table translates the event name into the page's action and, for outcomes, a flag; the
 * count argument is not forwarded.
 */
#include "NotifyJsFaceData.h"

#include "CallJsContext.h"

#include <string>

namespace {

const char AR_ENGINE_EVENT[] = "arEngineEvent";

struct Mapping
{
    const char* event;
    const char* action;
    int flag; // -1: none
};

// Success and failure of one action share the action name and differ in flag, 0 for success and 1
// for failure. FACE_BEAUTY_FAIL thus becomes the action "beauty_set" with flag 1.
const Mapping kMappings[] = {
    { "FACE_COUNT_CHANGE", "face_count_change", -1 },
    { "FACE_COUNT_DATA", "face_count_data", -1 },
    { "GESTURE_CHANGE", "gesture_change", -1 },
    { "FACE_STICKER_SUCCESS", "sticker", 0 },
    { "FACE_STICKER_FAIL", "sticker", 1 },
    { "FACE_BEAUTY_SUCCESS", "beauty_set", 0 },
    { "FACE_BEAUTY_FAIL", "beauty_set", 1 },
    { "FACE_BEAUTY_CLOSE_SUCCESS", "beauty_close", 0 },
    { "FACE_BEAUTY_CLOSE_FAIL", "beauty_close", 1 },
    { "GESTURE_OPEN_SUCCESS", "gesture_open", 0 },
    { "GESTURE_OPEN_FAIL", "gesture_open", 1 },
    { "GESTURE_CLOSE_SUCCESS", "gesture_close", 0 },
    { "GESTURE_CLOSE_FAIL", "gesture_close", 1 },
    { "DETECT_OPEN_SUCCESS", "face_detect_open", 0 },
    { "DETECT_OPEN_FAIL", "face_detect_open", 1 },
    { "DETECT_CLOSE_SUCCESS", "face_detect_close", 0 },
    { "DETECT_CLOSE_FAIL", "face_detect_close", 1 },
    { "RESET_STATUS_SUCCESS", "reset_status", 0 },
    { "RESET_STATUS_FAIL", "reset_status", 1 },
};

} // namespace

void NotifyJsFaceData::OnFaceCallback(const char* event, int, const char* data)
{
    const std::string name = event ? event : "";
    if (name.empty())
        return;
    // An event without a table row keeps its own name as the action and carries no flag.
    std::string action = name;
    int flag = -1;
    for (const Mapping& m : kMappings) {
        if (name == m.event) {
            action = m.action;
            flag = m.flag;
            break;
        }
    }
    CefRefPtr<CefDictionaryValue> body = CefDictionaryValue::Create();
    body->SetString("action", action);
    // The key is left out for events that have no outcome, so the page does not see -1.
    if (flag >= 0)
        body->SetInt("flag", flag);
    body->SetString("msg", data ? data : "");
    CefRefPtr<CefDictionaryValue> message = CefDictionaryValue::Create();
    message->SetString("method", AR_ENGINE_EVENT);
    message->SetDictionary("data", body);
    CallJs(message);
}
