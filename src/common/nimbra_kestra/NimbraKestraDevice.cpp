/*
 * Turns camera, microphone and mute requests into JSON commands for NimbraProxy, and turns the
 * JSON answers into page events or playback steps. Commands are built and sent in tasks on the
 * Nimb loop, so the request methods return before any outcome is known. An answer handler first
 * copies the text and, when called on another thread, posts itself to the renderer thread, where
 * parsing and V8 work take place. The type string in the answer then decides the route: device
 * states go to the page, background track states go through runMixingCallBack, and effect answers
 * drive PlayNext and CacheEffectPlaying.
 */
#include "NimbraKestra.h"

#include "NimbJsCtxGuard.h"
#include "NimbraProxy.h"
#include "Util.h"
#include "util/JsonUtil.h"
#include "util/RenderUtil.h"

#include "include/cef_task.h"

#include <memory>

namespace {

// The ctrl and list constants are values for the "action" key; the other constants are keys.
const char nimbra_key_action[] = "action";
const char nimbra_key_ctrl[] = "devicectrl";
const char nimbra_key_status[] = "devicestatus";
const char nimbra_key_list[] = "devicelist";
const char nimbra_key_rate[] = "framerate";
const char nimbra_key_preview[] = "preview";
const char nimbra_key_remote[] = "remote";
const char nimbra_key_deviceindex[] = "deviceindex";

// A null pointer becomes an empty string, because building a std::string from null is undefined.
std::string text(NimbraText t)
{
    return t ? reinterpret_cast<const char*>(t) : std::string();
}

void report(const std::string& message)
{
    util::sc(NimbraKestra::kEventId, message);
}

// Off the renderer thread: posts the callback again with a copy of the answer; true when the caller stops.
bool continueOnRenderer(void (*callback)(NimbraText), NimbraText json)
{
    // On the renderer thread the caller simply goes on. A posted callback enters here a second
    // time and takes this path, so it is posted only once.
    if (CefCurrentlyOn(TID_RENDERER))
        return false;
    // The task runs after this call has returned, so it needs its own copy of the text. The array
    // deleter matches the array allocation, and the shared pointer frees the copy when the last
    // holder of the task is gone.
    std::shared_ptr<signed char> copy(int8_t_copy(json), std::default_delete<signed char[]>());
    PostToRenderer([callback, copy] { callback(copy.get()); });
    return true;
}

// The answer as an object, or null with the parse failure reported.
CefRefPtr<CefDictionaryValue> parseAnswer(const std::string& json, const char* failure)
{
    CefRefPtr<CefValue> value = CefParseJSON(json, JSON_PARSER_ALLOW_TRAILING_COMMAS);
    if (!util::json::IsValid(value)) {
        report(failure + json);
        return nullptr;
    }
    // Another JSON value has no "type": ignored like an unknown one.
    return value->GetType() == VTYPE_DICTIONARY ? value->GetDictionary() : CefDictionaryValue::Create();
}

// The result is not null even when "data" is missing or is not an object. The callers' lookups
// then fall back to their defaults, so an answer without data reads as error 0.
CefRefPtr<CefDictionaryValue> dataOf(CefRefPtr<CefDictionaryValue> answer)
{
    return answer->GetType("data") == VTYPE_DICTIONARY ? answer->GetDictionary("data") : CefDictionaryValue::Create();
}

// Calls the page function filed for aiCourse/device (or another method) with one value; false without context.
bool answerPage(const char* method, int action, CefRefPtr<CefV8Value> argument)
{
    NimbJsCtxGuard guard;
    if (!guard.IsValid())
        return false;
    NimbraKestra::runJsCallBack(method, action, { argument });
    return true;
}

void sendCamera(CefRefPtr<CefDictionaryValue> command)
{
    NimbraProxy::getInstance()->cameraCtrl(util::json::DictToString(command));
}

void sendMic(CefRefPtr<CefDictionaryValue> command)
{
    NimbraProxy::getInstance()->micCtrl(util::json::DictToString(command));
}

// Shared by both mute methods. Type 0 goes out on the microphone channel for sound, type 1 on the
// camera channel for video.
CefRefPtr<CefDictionaryValue> remoteCtrl(bool mute, const std::string& streamId, int muteType)
{
    CefRefPtr<CefDictionaryValue> command = CefDictionaryValue::Create();
    command->SetString(nimbra_key_action, "remoteCtrl");
    command->SetString("streamId", streamId);
    command->SetInt("muteType", muteType);
    command->SetBool("mute", mute);
    return command;
}

// A state of the background track to the page; false when no page context could be entered.
bool mixingAnswer(int status, int time = 0, int duration = 0)
{
    bool valid;
    {
        // This guard is only a probe and is released before runMixingCallBack enters its own. Its
        // result tells the caller whether the answer is worth reporting as delivered.
        NimbJsCtxGuard guard;
        valid = guard.IsValid();
    }
    NimbraKestra::runMixingCallBack(status, time, duration);
    return valid;
}

} // namespace

// The 0 returned only means that the task was posted. Success or failure arrives later in
// onCameraCtrlResponseCallback.
int NimbraKestra::enableCamera(bool on, std::string deviceId)
{
    // The device id is captured by value because the task outlives this call.
    PostNimbLoop([on, deviceId] {
        CefRefPtr<CefDictionaryValue> command = CefDictionaryValue::Create();
        command->SetString(nimbra_key_action, nimbra_key_ctrl);
        command->SetBool(nimbra_key_status, on);
        // Rate, preview and remote are the same whether the camera is switched on or off; only the
        // status and the device id vary.
        command->SetInt(nimbra_key_rate, 15);
        command->SetBool(nimbra_key_preview, true);
        command->SetBool(nimbra_key_remote, false);
        command->SetString(nimbra_key_deviceindex, deviceId);
        sendCamera(command);
    });
    return 0;
}

// A list answer comes back through onCameraCtrlResponseCallback, which hands its data to the page
// as a JSON string with action 0.
int NimbraKestra::fetchCameraMicList()
{
    PostNimbLoop([] {
        CefRefPtr<CefDictionaryValue> command = CefDictionaryValue::Create();
        command->SetString(nimbra_key_action, nimbra_key_list);
        sendCamera(command);
    });
    return 0;
}

// Uses the same action and keys as the camera command, but without a frame rate or a remote flag,
// and goes out on the microphone channel.
int NimbraKestra::enableMic(bool on, std::string deviceId)
{
    PostNimbLoop([on, deviceId] {
        CefRefPtr<CefDictionaryValue> command = CefDictionaryValue::Create();
        command->SetString(nimbra_key_action, nimbra_key_ctrl);
        command->SetBool(nimbra_key_status, on);
        command->SetBool(nimbra_key_preview, true);
        command->SetString(nimbra_key_deviceindex, deviceId);
        sendMic(command);
    });
    return 0;
}

// The id is sent as "streamId", so it has to name a stream, whatever the method name suggests.
int NimbraKestra::muteAudioForUserId(bool mute, const std::string& streamId)
{
    PostNimbLoop([mute, streamId] { sendMic(remoteCtrl(mute, streamId, 0)); });
    return 0;
}

int NimbraKestra::muteVideoForUserId(bool mute, const std::string& streamId)
{
    PostNimbLoop([mute, streamId] { sendCamera(remoteCtrl(mute, streamId, 1)); });
    return 0;
}

void onCameraCtrlResponseCallback(NimbraText json)
{
    using K = NimbraKestra;
    const std::string answer = text(json);
    report("onCameraCtrlResponseCallback: " + answer);
    // The thread change comes before parsing because the page functions can be called only on the
    // renderer thread. The report above it has already run by then, so an answer from another
    // thread is logged on both passes.
    if (continueOnRenderer(onCameraCtrlResponseCallback, json))
        return;
    CefRefPtr<CefDictionaryValue> dict = parseAnswer(answer, "onCameraCtrlResponseCallback: json parse failed ");
    if (!dict)
        return;
    const std::string type = util::json::GetDictValue<CefString>(dict, "type", CefString()).ToString();
    // For the page, action 1 is the result of opening, 3 of closing and 0 the device list. Both
    // error types become action 1 with false, so the page sees them as a failed opening.
    if (type == K::NIMBRA_CAPTURE_CAMEAR_OPEN)
        answerPage("aiCourse/device", 1, CefV8Value::CreateBool(true));
    else if (type == K::NIMBRA_CAPTURE_CAMEAR_CLOSE)
        answerPage("aiCourse/device", 3, CefV8Value::CreateBool(true));
    else if (type == K::NIMBRA_CAPTURE_CAMEAR_OPEN_ERROR || type == K::NIMBRA_CAPTURE_CAMEAR_CORED_ERROR)
        answerPage("aiCourse/device", 1, CefV8Value::CreateBool(false));
    else if (type == K::NIMBRA_CAPTURE_CAMEAR_LIST)
        answerPage("aiCourse/device", 0, CefV8Value::CreateString(util::json::DictToString(dataOf(dict))));
}

void onMicCtrlResponseCallback(NimbraText json)
{
    using K = NimbraKestra;
    const std::string answer = text(json);
    if (continueOnRenderer(onMicCtrlResponseCallback, json))
        return;
    CefRefPtr<CefDictionaryValue> dict = parseAnswer(answer, "onMicCtrlResponseCallback: json parse failed: ");
    if (!dict)
        return;
    const std::string type = util::json::GetDictValue<CefString>(dict, "type", CefString()).ToString();
    // Decides whether the answer is reported at the end. A volume answer keeps it true and is only
    // logged, while an unknown type returns without a report.
    bool delivered = true;
    // The microphone uses action 2 for opening and 4 for closing, which keeps it apart from the
    // camera's 1 and 3 under the same method name.
    if (type == K::NIMBRA_CAPTURE_MICPHONE_OPEN)
        delivered = answerPage("aiCourse/device", 2, CefV8Value::CreateBool(true));
    else if (type == K::NIMBRA_CAPTURE_MICPHONE_CLOSE)
        delivered = answerPage("aiCourse/device", 4, CefV8Value::CreateBool(true));
    else if (type == K::NIMBRA_CAPTURE_MICPHONE_RECORD_ERROR || type == K::NIMBRA_CAPTURE_MICPHONE_OPEN_ERROR)
        delivered = answerPage("aiCourse/device", 2, CefV8Value::CreateBool(false));
    else if (type == K::NIMBRA_CAPTURE_MICPHONE_START_MIXING) {
        // A track that could not start is passed on as status 4, the same as one that ended. With
        // error 5, for example, the page gets 4 and never a 1 for that answer.
        if (util::json::GetDictValue<int>(dataOf(dict), "error", 0) != 0) {
            report("startmixing error try next");
            mixingAnswer(4);
            return;
        }
        // The mixing states go to the page as 1 started, 2 paused, 3 resumed, 4 stopped or
        // finished, and 6 for progress.
        delivered = mixingAnswer(1);
    } else if (type == K::NIMBRA_CAPTURE_MICPHONE_PAUSE_MIXING)
        delivered = mixingAnswer(2);
    else if (type == K::NIMBRA_CAPTURE_MICPHONE_RESUME_MIXING)
        delivered = mixingAnswer(3);
    else if (type == K::NIMBRA_CAPTURE_MICPHONE_STOP_MIXING || type == K::NIMBRA_CAPTURE_MICPHONE_MIXING_FINISHED)
        delivered = mixingAnswer(4);
    else if (type == K::NIMBRA_CAPTURE_MICPHONE_MIXING_PROGRESS) {
        CefRefPtr<CefDictionaryValue> data = dataOf(dict);
        // The times are passed on undivided; runMixingCallBack divides them by 1000. A missing
        // value counts as 0.
        mixingAnswer(6, util::json::GetDictValue<int>(data, "currentTime", 0),
            util::json::GetDictValue<int>(data, "totalTime", 0));
        // Several a second: the process log only.
        pelto::Util::log("--debug---onMicCtrlResponseCallback: %s", answer.c_str());
        return;
    } else if (type != K::NIMBRA_CAPTURE_MICPHONE_SET_MIXING_VOLUME)
        return;
    if (delivered)
        report("onMicCtrlResponseCallback: " + answer);
}

void onSpeakerCtrlResponseCallback(NimbraText json)
{
    const std::string answer = text(json);
    report("onSpeakerCtrlResponseCallback: " + answer);
    if (continueOnRenderer(onSpeakerCtrlResponseCallback, json))
        return;
    CefRefPtr<CefDictionaryValue> dict = parseAnswer(answer, "onSpeakerCtrlResponseCallback: json parse failed");
    if (!dict)
        return;
    const std::string type = util::json::GetDictValue<CefString>(dict, "type", CefString()).ToString();
    using K = NimbraKestra;
    if (type == K::NIMBRA_CAPTURE_SPEAKER_PLAY_AUDIO_EFFECT || type == K::NIMBRA_CAPTURE_SPEAKER_PAUSE_AUDIO_EFFECT
        || type == K::NIMBRA_CAPTURE_SPEAKER_RESUME_AUDIO_EFFECT
        || type == K::NIMBRA_CAPTURE_SPEAKER_AUDIO_EFFECT_FINISHED
        || type == K::NIMBRA_CAPTURE_SPEAKER_STOP_AUDIO_EFFECT) {
        CefRefPtr<CefDictionaryValue> data = dataOf(dict);
        // This id, together with -1 in place of a group, is what PlayNext gets to find its place.
        const int callId = util::json::GetDictValue<int>(data, "callId", 0);
        const std::string path = util::json::GetDictValue<CefString>(data, "filePath", CefString()).ToString();
        if (type == K::NIMBRA_CAPTURE_SPEAKER_PLAY_AUDIO_EFFECT) {
            // A failed effect starts the next one and still counts as playing.
            const int error = util::json::GetDictValue<int>(data, "error", 0);
            if (error != 0) {
                report("start audio effect error next begin " + std::to_string(error));
                PlayNext(-1, callId);
            }
            CacheEffectPlaying(callId, path, true);
        } else if (type == K::NIMBRA_CAPTURE_SPEAKER_PAUSE_AUDIO_EFFECT) {
            CacheEffectPlaying(callId, path, false);
        } else if (type == K::NIMBRA_CAPTURE_SPEAKER_RESUME_AUDIO_EFFECT) {
            CacheEffectPlaying(callId, path, true);
        } else {
            // Finished and stopped effects are handled alike: the next one is requested first,
            // then this one is marked as not playing.
            PlayNext(-1, callId);
            CacheEffectPlaying(callId, path, false);
        }
        return;
    }
    if (type == NimbraKestra::NIMBRA_CAPTURE_SPEAKER_ON_REMOTE_CRTL) {
        CefRefPtr<CefDictionaryValue> data = dataOf(dict);
        // The guard is entered here rather than left to answerPage, because creating a V8 object
        // needs an entered context.
        NimbJsCtxGuard guard;
        if (!guard.IsValid())
            return;
        CefRefPtr<CefV8Value> result = CefV8Value::CreateObject(nullptr, nullptr);
        result->SetValue("error", CefV8Value::CreateInt(util::json::GetDictValue<int>(data, "error", 0)),
            V8_PROPERTY_ATTRIBUTE_NONE);
        result->SetValue("streamId",
            CefV8Value::CreateString(util::json::GetDictValue<CefString>(data, "streamId", CefString())),
            V8_PROPERTY_ATTRIBUTE_NONE);
        result->SetValue("muteType", CefV8Value::CreateInt(util::json::GetDictValue<int>(data, "muteType", 0)),
            V8_PROPERTY_ATTRIBUTE_NONE);
        NimbraKestra::runJsCallBack("aiCourse/zov", 2, { result });
    }
}
