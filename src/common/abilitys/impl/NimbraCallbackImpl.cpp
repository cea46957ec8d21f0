/*
 * Receives the SDK's callbacks and moves them to the renderer thread. Texts and commands are
 * copied into strings, posted, and fanned out by NimbraCallbackManager; frames go through two
 * queues to deliver, which calls the same manager. Answers to callNative skip the observers and go
 * straight to the page through CallJs. Log lines end in analytics, and the camera's pre-processing
 * answers the SDK synchronously, so it cannot be posted.
 */
#include "NimbraCallbackImpl.h"

#include "AvAbility.h"
#include "CallJsContext.h"
#include "CallNativeCallBackData.h"
#include "FaceCallbackManager.h"
#include "LogMsgBuilder.h"
#include "NimbraCallbackManager.h"
#include "SdkFrame.h"
#include "arsticker/faceEngine.h"

#include "LocLog.h"
#include "include/cef_parser.h"
#include "include/cef_task.h"
#include "include/wrapper/cef_closure_task.h"

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// A null text becomes an empty string, because building a std::string from a null pointer is
// undefined.
std::string text(NimbraText t)
{
    return t ? reinterpret_cast<const char*>(t) : "";
}

// The task runs later on another thread, so it must own whatever it captures; a captured SDK
// pointer could be gone by then.
void post(std::function<void()> task)
{
    CefPostTask(TID_RENDERER, base::Closure(std::move(task)));
}

// Answers the page for three methods only; other answers end here without a call. For createEngine
// the page gets a fixed "success", whatever text came with the answer.
void CallNativeCallBackToJs(const std::shared_ptr<CallNativeCallBackData>& answer)
{
    CefRefPtr<CefDictionaryValue> reply = CefDictionaryValue::Create();
    if (answer->method == "createEngine") {
        reply->SetString("method", "createEngineCallback");
        reply->SetString("data", "success");
    } else if (answer->method == "getVersion") {
        // The version must parse to a JSON object, as it is nested in the reply as a dictionary. A
        // plain string or broken JSON sends no reply.
        CefRefPtr<CefValue> value = CefParseJSON(answer->data, JSON_PARSER_ALLOW_TRAILING_COMMAS);
        if (!value || value->GetType() != VTYPE_DICTIONARY)
            return;
        reply->SetString("method", "getVersionCallback");
        reply->SetDictionary("data", value->GetDictionary());
    } else if (answer->method == "getFunctionList") {
        CefRefPtr<CefListValue> names = CefListValue::Create();
        // The list comes from AvAbility and not from the SDK's answer. Writing at index GetSize()
        // appends: the first name goes to 0, the second to 1.
        for (const std::string& name : AvAbility::MethodNames())
            names->SetString(names->GetSize(), name);
        reply->SetString("method", "getFunctionListCallback");
        reply->SetList("data", names);
    } else {
        return;
    }
    CallJs(reply);
}

// A text callback: analytics (when asked) and the manager's operation on the renderer thread.
void postText(NimbraText t, bool report, void (NimbraCallbackManager::*operation)(const char*))
{
    std::string copy = text(t);
    if (report)
        LogMsgBuilder().append(copy).sc();
    // The closure owns the copy, so the pointer the observers get is valid only during their call;
    // one that keeps the text must copy it.
    post([copy = std::move(copy), operation] { (NimbraCallbackManager::Instance()->*operation)(copy.c_str()); });
}

void postCommand(
    NimbraText cmd, int error, NimbraText data, void (NimbraCallbackManager::*operation)(const char*, int, const char*))
{
    std::string c = text(cmd);
    std::string d = text(data);
    post([c = std::move(c), error, d = std::move(d), operation] {
        (NimbraCallbackManager::Instance()->*operation)(c.c_str(), error, d.c_str());
    });
}

// Travels with the frame as a plain int and picks both its queue in postFrame and its operation in
// deliver.
enum Kind {
    Preview,
    Remote,
    Sound,
};

// Runs for each queued frame. The four values are positional: for video they are width, height,
// rotation and face count, for sound they are sample rate, channel count, bytes per sample and
// volume. A 640 by 480 picture thus has v[0] = 640 and v[1] = 480.
void deliver(const SdkFrame& f)
{
    NimbraCallbackManager* manager = NimbraCallbackManager::Instance();
    // The record is the renderer thread's while it is handed over.
    void* bytes = const_cast<unsigned char*>(f.bytes.data());
    const int size = static_cast<int>(f.bytes.size());
    const int* v = f.values;
    if (f.kind == Sound)
        manager->OnRemoteAudioDataCallback(f.uid.c_str(), f.streamId.c_str(), v[0], v[1], v[2], v[3], bytes, size);
    else if (f.kind == Remote)
        manager->OnRemoteVideoDataCallback(f.uid.c_str(), f.streamId.c_str(), v[0], v[1], v[2], v[3], bytes, size);
    else
        manager->OnPreviewVideoDataCallback(f.uid.c_str(), f.streamId.c_str(), v[0], v[1], v[2], v[3], bytes, size);
}

// Frames for the page as the AI course's (SdkFrame.h).
void postFrame(int kind, NimbraText uid, int a, int b, int c, int d, const void* frame, int size, NimbraText streamId)
{
    // Created on the first frame and never deleted, so late SDK threads still find it. Preview and
    // remote video share one queue; sound has its own.
    static auto* queues = new SdkFrameQueues("ability video frames", "ability sound blocks", &deliver);
    pushSdkFrame(kind == Sound ? queues->sound : queues->video, kind, uid, streamId, a, b, c, d, frame, size);
}

} // namespace

void CallNativeCallback(NimbraText method, NimbraText data)
{
    auto answer = std::make_shared<CallNativeCallBackData>(CallNativeCallBackData { text(method), text(data) });
    // Registration runs here, before the reply is posted, so the event callbacks have been handed
    // to the SDK by the time the page hears of the engine.
    if (answer->method == "createEngine")
        NimbraCallbackManager::Instance()->RegisterCallBacks();
    post([answer] { CallNativeCallBackToJs(answer); });
}

void ClassroomStateCallbackImpl(NimbraText t)
{
    postText(t, true, &NimbraCallbackManager::OnClassroomStateCallback);
}

void CameraCtrlResponseCallbackImpl(NimbraText t)
{
    postText(t, true, &NimbraCallbackManager::OnCameraCtrlResponseCallback);
}

void MicCtrlResponseCallbackImpl(NimbraText t)
{
    postText(t, true, &NimbraCallbackManager::OnMicCtrlResponseCallback);
}

void SpeakerCtrlResponseCallbackImpl(NimbraText t)
{
    postText(t, true, &NimbraCallbackManager::OnSpeakerCtrlResponseCallback);
}

void AppCmdCallbackImpl(NimbraText cmd, int error, NimbraText data)
{
    // Reported on the SDK's thread, before the post; signal states and messages below are not
    // reported.
    LogMsgBuilder().append(text(cmd)).append(error).append(text(data)).sc();
    postCommand(cmd, error, data, &NimbraCallbackManager::OnAppCmdCallback);
}

void SignalStateCallbackImpl(NimbraText cmd, int error, NimbraText data)
{
    postCommand(cmd, error, data, &NimbraCallbackManager::OnSignalStateCallback);
}

void SignalMsgCallbackImpl(NimbraText cmd, int error, NimbraText data)
{
    postCommand(cmd, error, data, &NimbraCallbackManager::OnSignalMsgCallback);
}

void LogCallbackImpl(NimbraText, NimbraText, NimbraText msg)
{
    // Only to analytics; the page's log form is reached by nothing.
    LogMsgBuilder().append(text(msg)).sc();
}

// The SDK passes the numbers by reference; postFrame takes them by value, so nothing refers to the
// SDK's variables after the return.
void PreviewVideoDataCallbackImpl(NimbraText uid, int& width, int& height, int& rotation, int& faceCount,
    const void* frame, int& size, NimbraText streamId)
{
    postFrame(Preview, uid, width, height, rotation, faceCount, frame, size, streamId);
}

void RemoteVideoDataCallbackImpl(NimbraText uid, int& width, int& height, int& rotation, int& faceCount,
    const void* frame, int& size, NimbraText streamId)
{
    postFrame(Remote, uid, width, height, rotation, faceCount, frame, size, streamId);
}

// Returns true only when the SDK's buffer holds the processed picture; each false return comes
// before the copy back.
bool PreviewsPreProcessCallbackImpl(
    NimbraText, int& width, int& height, int&, int&, const void* frame, int& size, NimbraText)
{
    arsticker::IFaceEngine* engine = arsticker::getEngine(FaceCallbackManager::Instance(), false);
    if (!arsticker::FaceWorking(engine) || !frame || size <= 0)
        return false;
    // The SDK hands its own buffer for the processed frame to go back into.
    auto* bytes = static_cast<unsigned char*>(const_cast<void*>(frame));
    // The engine writes to a separate buffer of the same size, so its output reaches the SDK's
    // frame only after it has reported success with 0.
    std::vector<unsigned char> output(static_cast<size_t>(size));
    arsticker::detect_info info;
    if (engine->handleImage(width, height, bytes, size, output.data(), size, info) != 0) {
        pelto::LocLog::Error("PreviewsPreProcessCallbackImpl");
        return false;
    }
    std::memcpy(bytes, output.data(), output.size());
    return true;
}

void RemoteAudioDataCallbackImpl(NimbraText uid, int sampleRate, int& channelCount, int& bytesPerSample, int& volume,
    const void* frame, int& size, NimbraText streamId)
{
    postFrame(Sound, uid, sampleRate, channelCount, bytesPerSample, volume, frame, size, streamId);
}
