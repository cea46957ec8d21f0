/*
 * Connects the SDK's callback registration with the list of observers. RegisterCallBacks gives the
 * SDK the free functions of NimbraCallbackImpl; those copy the data, change to the renderer thread
 * and call the operations here, which repeat each event to every observer through the each helper.
 * The manager keeps no event data, so pointers are merely passed through and are good for the
 * length of the call.
 */
#include "NimbraCallbackManager.h"

#include "NimbraCallbackImpl.h"
#include "NimbraProxy.h"

NimbraCallbackManager* NimbraCallbackManager::Instance()
{
    // Never deleted, so tasks still queued at exit can use it.
    static NimbraCallbackManager* instance = new NimbraCallbackManager;
    return instance;
}

// Passes the same function pointers on every call, so it holds no state of its own. The first
// registration loads the framework if nothing has yet; if loading fails, the calls do nothing.
void NimbraCallbackManager::RegisterCallBacks()
{
    NimbraProxy* sdk = NimbraProxy::getInstance();
    sdk->registerClassroomStateCallback(ClassroomStateCallbackImpl);
    sdk->registerCameraCtrlResponseCallback(CameraCtrlResponseCallbackImpl);
    sdk->registerMicCtrlResponseCallback(MicCtrlResponseCallbackImpl);
    sdk->registerSpeakerCtrlResponseCallback(SpeakerCtrlResponseCallbackImpl);
    sdk->registerAppCmdCallback(AppCmdCallbackImpl);
    sdk->registerSignalStateCallback(SignalStateCallbackImpl);
    sdk->registerSignalMsgCallback(SignalMsgCallbackImpl);
    sdk->registerLogCallback(LogCallbackImpl);
    sdk->registerPreviewVideoDataCallback(PreviewVideoDataCallbackImpl);
    sdk->registerRemoteVideoDataCallback(RemoteVideoDataCallbackImpl);
    // The SDK calls this function directly and waits for its result, so pre-processing does not
    // pass through the observers.
    sdk->registerPreviewsPreProcessCallback(PreviewsPreProcessCallbackImpl);
    sdk->registerRemoteAudioDataCallback(RemoteAudioDataCallbackImpl);
}

// Calls the observers one after another in list order on the current thread, so a slow one delays
// the rest. Empty pointers in the list are skipped.
template <typename Call> void NimbraCallbackManager::each(Call call)
{
    for (const std::shared_ptr<ICallbackObserver>& observer : observers_.observer_list_) {
        if (observer)
            call(*observer);
    }
}

void NimbraCallbackManager::OnCallNativeCallback(const char* method, const char* data)
{
    each([&](ICallbackObserver& o) { o.OnCallNativeCallback(method, data); });
}

void NimbraCallbackManager::OnClassroomStateCallback(const char* text)
{
    each([&](ICallbackObserver& o) { o.OnClassroomStateCallback(text); });
}

void NimbraCallbackManager::OnCameraCtrlResponseCallback(const char* text)
{
    each([&](ICallbackObserver& o) { o.OnCameraCtrlResponseCallback(text); });
}

void NimbraCallbackManager::OnMicCtrlResponseCallback(const char* text)
{
    each([&](ICallbackObserver& o) { o.OnMicCtrlResponseCallback(text); });
}

void NimbraCallbackManager::OnSpeakerCtrlResponseCallback(const char* text)
{
    each([&](ICallbackObserver& o) { o.OnSpeakerCtrlResponseCallback(text); });
}

void NimbraCallbackManager::OnAppCmdCallback(const char* cmd, int error, const char* data)
{
    each([&](ICallbackObserver& o) { o.OnAppCmdCallback(cmd, error, data); });
}

void NimbraCallbackManager::OnLogCallback(const char* name, const char* tag, const char* msg)
{
    each([&](ICallbackObserver& o) { o.OnLogCallback(name, tag, msg); });
}

void NimbraCallbackManager::OnSignalStateCallback(const char* cmd, int error, const char* data)
{
    each([&](ICallbackObserver& o) { o.OnSignalStateCallback(cmd, error, data); });
}

void NimbraCallbackManager::OnSignalMsgCallback(const char* cmd, int error, const char* data)
{
    each([&](ICallbackObserver& o) { o.OnSignalMsgCallback(cmd, error, data); });
}

// All observers get the same frame pointer, not copies, so bytes changed by one are seen by the
// next.
void NimbraCallbackManager::OnPreviewVideoDataCallback(const char* uid, const char* streamId, const int& width,
    const int& height, const int& rotation, const int& faceCount, void* frame, const int& size)
{
    each([&](ICallbackObserver& o) {
        o.OnPreviewVideoDataCallback(uid, streamId, width, height, rotation, faceCount, frame, size);
    });
}

void NimbraCallbackManager::OnRemoteVideoDataCallback(const char* uid, const char* streamId, const int& width,
    const int& height, const int& rotation, const int& faceCount, void* frame, const int& size)
{
    each([&](ICallbackObserver& o) {
        o.OnRemoteVideoDataCallback(uid, streamId, width, height, rotation, faceCount, frame, size);
    });
}

bool NimbraCallbackManager::OnPreviewsPreProcessCallback(const char* uid, const char* streamId, const int& width,
    const int& height, const int& rotation, const int& faceCount, void* frame, const int& size)
{
    // Stays false with no observers, which means the frame was not changed.
    bool any = false;
    each([&](ICallbackObserver& o) {
        // The call stands left of the "or" on purpose: the other way round, the first true would
        // short-circuit and later observers would miss the frame. With results true then false,
        // any becomes true, then false || true, so true.
        any = o.OnPreviewsPreProcessCallback(uid, streamId, width, height, rotation, faceCount, frame, size) || any;
    });
    return any;
}

// The sample rate alone comes by value, as in the SDK's own audio callback.
void NimbraCallbackManager::OnRemoteAudioDataCallback(const char* uid, const char* streamId, int sampleRate,
    const int& channelCount, const int& bytesPerSample, const int& volume, void* frame, const int& size)
{
    each([&](ICallbackObserver& o) {
        o.OnRemoteAudioDataCallback(uid, streamId, sampleRate, channelCount, bytesPerSample, volume, frame, size);
    });
}
