#pragma once

#include "ICallbackObserver.h"

#include "SharedObserverList.h"

#include <memory>

// The ability path's end of the real-time SDK's events: registers its callbacks with the SDK and hands every
// event to its observers in order. Lives to the end of the process; the observers are touched on the renderer
// thread only.
class NimbraCallbackManager : public ICallbackObserver
{
public:
    static NimbraCallbackManager* Instance();

    // The twelve event callbacks, in their order, through the SDK binding.
    void RegisterCallBacks();
    void AddObserver(const std::shared_ptr<ICallbackObserver>& observer) { observers_.AddObserver(observer); }
    void ClearObservers() { observers_.Clear(); }

    void OnCallNativeCallback(const char* method, const char* data) override;
    void OnClassroomStateCallback(const char* text) override;
    void OnCameraCtrlResponseCallback(const char* text) override;
    void OnMicCtrlResponseCallback(const char* text) override;
    void OnSpeakerCtrlResponseCallback(const char* text) override;
    void OnAppCmdCallback(const char* cmd, int error, const char* data) override;
    void OnLogCallback(const char* name, const char* tag, const char* msg) override;
    void OnSignalStateCallback(const char* cmd, int error, const char* data) override;
    void OnSignalMsgCallback(const char* cmd, int error, const char* data) override;
    void OnPreviewVideoDataCallback(const char* uid, const char* streamId, const int& width, const int& height,
        const int& rotation, const int& faceCount, void* frame, const int& size) override;
    void OnRemoteVideoDataCallback(const char* uid, const char* streamId, const int& width, const int& height,
        const int& rotation, const int& faceCount, void* frame, const int& size) override;
    bool OnPreviewsPreProcessCallback(const char* uid, const char* streamId, const int& width, const int& height,
        const int& rotation, const int& faceCount, void* frame, const int& size) override;
    void OnRemoteAudioDataCallback(const char* uid, const char* streamId, int sampleRate, const int& channelCount,
        const int& bytesPerSample, const int& volume, void* frame, const int& size) override;

private:
    NimbraCallbackManager() = default;
    template <typename Call> void each(Call call);

    SharedObserverList<std::shared_ptr<ICallbackObserver>> observers_;
};
