/*
 * Holds the feature switches and the helpers around the shared face engine. getEngine hands out
 * the engine and starts its initialisation on demand, ConfigAction forwards switch requests to it,
 * and the engine writes the results into g_config_. IsWorking reads those switches to decide
 * whether frames are worth processing. The remaining functions build the event names and JSON
 * texts that the engine sends or receives.
 */
#include "faceEngine.h"

#include "FaceEngineImpl.h"
#include "util/JsonUtil.h"

namespace arsticker {

FaceConfig g_config_;

namespace {

// Indexed by the gesture number, so the order is part of the meaning, and mapGesture's bound of 15
// must match the number of names.
const char* const kGestureNames[]
    = { "NULL", "Hand_OK", "Hand_Scissor", "Hand_Good", "Hand_Pistol", "Hand_Normal", "Hand_DoubleHeart", "Hand_Holdup",
          "Hand_Fuels", "Hand_SingleHeart", "Hand_IndexFingle", "Hand_Fist", "Hand_Six", "Hand_Grateful", "Hand_Rock" };

struct ActionEvents
{
    const char* action;
    const char* success;
    const char* failure;
};

const ActionEvents kActionEvents[] = {
    { "sticker", "FACE_STICKER_SUCCESS", "FACE_STICKER_FAIL" },
    { "face_detect_open", "DETECT_OPEN_SUCCESS", "DETECT_OPEN_FAIL" },
    { "face_detect_close", "DETECT_CLOSE_SUCCESS", "DETECT_CLOSE_FAIL" },
    { "beauty_set", "FACE_BEAUTY_SUCCESS", "FACE_BEAUTY_FAIL" },
    { "beauty_close", "FACE_BEAUTY_CLOSE_SUCCESS", "FACE_BEAUTY_CLOSE_FAIL" },
    { "gesture_open", "GESTURE_OPEN_SUCCESS", "GESTURE_OPEN_FAIL" },
    { "gesture_close", "GESTURE_CLOSE_SUCCESS", "GESTURE_CLOSE_FAIL" },
    { "reset_status", "RESET_STATUS_SUCCESS", "RESET_STATUS_FAIL" },
};

} // namespace

// Also puts the interval back to 30, so a value given with face_detect_open does not outlast a
// reset.
void resetConfig()
{
    g_config_.detect = false;
    g_config_.sticker = false;
    g_config_.gesture = false;
    g_config_.beauty = false;
    g_config_.interval = 30;
}

void StopWorking()
{
    resetConfig();
}

bool IsWorking()
{
    return g_config_.detect || g_config_.sticker || g_config_.gesture || g_config_.beauty;
}

// The returned engine may still be initialising, as init only posts its work; handleImage answers
// -1 until that is done. For an engine already initialised, callback is ignored and the earlier
// receiver stays.
IFaceEngine* getEngine(IFaceCallback* callback, bool create)
{
    FaceEngineImpl* engine = FaceEngineImpl::shared();
    if (!engine->support())
        return nullptr;
    if (!engine->inited()) {
        if (!create)
            return nullptr;
        // Set before init so that the initialisation events find their receiver.
        engine->SetCallBack(callback);
        engine->init(getSettings().c_str());
    }
    return engine;
}

void ConfigAction(IFaceEngine* engine, std::string action, std::string value)
{
    // The cast is unchecked, so the pointer must be one that getEngine returned.
    if (engine)
        static_cast<FaceEngineImpl*>(engine)->ConfigAction(action, value);
}

bool FaceWorking(IFaceEngine* engine)
{
    return engine && static_cast<FaceEngineImpl*>(engine)->inited() && IsWorking();
}

const char* mapGesture(int gesture)
{
    return gesture >= 0 && gesture < 15 ? kGestureNames[gesture] : "NULL";
}

// An action without a row comes back unchanged, whatever ok says.
std::string mapActionEvent(const std::string& action, bool ok)
{
    for (const ActionEvents& e : kActionEvents) {
        if (action == e.action)
            return ok ? e.success : e.failure;
    }
    return action;
}

std::string vec2String(const std::vector<int>& values)
{
    std::string text = "[";
    for (size_t i = 0; i < values.size(); ++i) {
        if (i)
            text += ',';
        text += std::to_string(values[i]);
    }
    return text + "]";
}

// The values are inserted without escaping, which suits the numbers and gesture names runFrame
// passes; a quote in them would break the JSON.
std::string changeText(const std::string& oldValue, const std::string& newValue)
{
    return "{ \"old\": \"" + oldValue + "\", \"new\": \"" + newValue + "\" }";
}

std::string settingsText(const std::string& action)
{
    return "{\"action\": \"" + action + "\"}";
}

// The paths follow workPath(), so a test has to call setWorkPath before the getEngine call that
// starts the initialisation.
std::string getSettings()
{
    const std::string resources = FaceEngineImpl::workPath() + "/../../Resources/";
    const std::string action = resources + "/face/M_SenseME_Action_5.4.0.model";
    const std::string video = resources + "/face/M_SenseME_Face_Video_5.3.3.model";
    CefRefPtr<CefDictionaryValue> dict = CefDictionaryValue::Create();
    dict->SetString("sticker", "");
    dict->SetString("action", action);
    dict->SetString("face_video", video);
    return util::json::DictToString(dict);
}

} // namespace arsticker
