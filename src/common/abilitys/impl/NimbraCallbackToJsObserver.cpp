/*
 * Translates each SDK event into one call of the page function, told apart by its "method" string.
 * Text and command events become dictionaries and go through the free CallJs; video and sound go
 * to CallJsContext directly, with their raw bytes. Nothing is stored, so the observer needs no
 * set-up beyond being added to the manager.
 */
#include "NimbraCallbackToJsObserver.h"

#include "CallJsContext.h"

namespace {

// Builds the two-key form, method and data. The data stays a string even when it holds JSON, so
// the page has to parse it a second time.
void text(const char* method, const char* data)
{
    CefRefPtr<CefDictionaryValue> reply = CefDictionaryValue::Create();
    reply->SetString("method", method);
    reply->SetString("data", data);
    CallJs(reply);
}

// Builds the four-key form. For cmd "x", error 0 and data "{}" the page sees method, cmd "x", the
// number 0 under error, and "{}" as a string.
void command(const char* method, const char* cmd, int error, const char* data)
{
    CefRefPtr<CefDictionaryValue> reply = CefDictionaryValue::Create();
    reply->SetString("method", method);
    reply->SetString("cmd", cmd);
    reply->SetInt("error", error);
    reply->SetString("data", data);
    CallJs(reply);
}

// Shared by preview and remote frames, so both arrive in one handler of the page.
const char kVideo[] = "videoDataCallback";

} // namespace

void NimbraCallbackToJsObserver::OnClassroomStateCallback(const char* t)
{
    text("classroomStateCallback", t);
}

void NimbraCallbackToJsObserver::OnCameraCtrlResponseCallback(const char* t)
{
    text("cameraCtrlResponseCallback", t);
}

void NimbraCallbackToJsObserver::OnMicCtrlResponseCallback(const char* t)
{
    text("micCtrlResponseCallback", t);
}

void NimbraCallbackToJsObserver::OnSpeakerCtrlResponseCallback(const char* t)
{
    text("speakerCtrlResponseCallback", t);
}

void NimbraCallbackToJsObserver::OnAppCmdCallback(const char* cmd, int error, const char* data)
{
    command("appCmdCallback", cmd, error, data);
}

void NimbraCallbackToJsObserver::OnLogCallback(const char* name, const char* tag, const char* msg)
{
    // Built by hand, because a log line has name, tag and msg keys that neither helper above
    // provides.
    CefRefPtr<CefDictionaryValue> reply = CefDictionaryValue::Create();
    reply->SetString("method", "logCallback");
    reply->SetString("name", name);
    reply->SetString("tag", tag);
    reply->SetString("msg", msg);
    CallJs(reply);
}

void NimbraCallbackToJsObserver::OnSignalStateCallback(const char* cmd, int error, const char* data)
{
    command("signalStateCallback", cmd, error, data);
}

void NimbraCallbackToJsObserver::OnSignalMsgCallback(const char* cmd, int error, const char* data)
{
    command("signalMsgCallback", cmd, error, data);
}

void NimbraCallbackToJsObserver::OnPreviewVideoDataCallback(const char* uid, const char* streamId, const int& width,
    const int& height, const int& rotation, const int& faceCount, void* frame, const int& size)
{
    // The direct call requires the renderer thread, which deliver is already on. The frame's bytes
    // belong to the queue's record and are only lent for this call.
    CallJsContext::Instance()->CallJsVideo(kVideo, uid, streamId, width, height, rotation, faceCount, frame, size);
}

void NimbraCallbackToJsObserver::OnRemoteVideoDataCallback(const char* uid, const char* streamId, const int& width,
    const int& height, const int& rotation, const int& faceCount, void* frame, const int& size)
{
    // The page tells the streams apart by uid and stream id.
    CallJsContext::Instance()->CallJsVideo(kVideo, uid, streamId, width, height, rotation, faceCount, frame, size);
}

void NimbraCallbackToJsObserver::OnRemoteAudioDataCallback(const char* uid, const char* streamId, int sampleRate,
    const int& channelCount, const int& bytesPerSample, const int& volume, void* frame, const int& size)
{
    // The four numbers are positional ints, so the compiler would not notice two of them swapped;
    // keep them in the order of CallJsAudio's parameters.
    CallJsContext::Instance()->CallJsAudio(
        "audioDataCallback", uid, streamId, sampleRate, channelCount, bytesPerSample, volume, frame, size);
}
