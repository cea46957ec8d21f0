#pragma once

// Receiver of the real-time SDK's events on the ability path, on the renderer thread. Every operation does
// nothing by default. The stream id comes second here (the SDK passes it last).
class ICallbackObserver
{
public:
    virtual ~ICallbackObserver() = default;

    virtual void OnCallNativeCallback(const char*, const char*) { }
    virtual void OnClassroomStateCallback(const char*) { }
    virtual void OnCameraCtrlResponseCallback(const char*) { }
    virtual void OnMicCtrlResponseCallback(const char*) { }
    virtual void OnSpeakerCtrlResponseCallback(const char*) { }
    virtual void OnAppCmdCallback(const char*, int, const char*) { }
    virtual void OnLogCallback(const char*, const char*, const char*) { }
    virtual void OnSignalStateCallback(const char*, int, const char*) { }
    virtual void OnSignalMsgCallback(const char*, int, const char*) { }
    virtual void OnPreviewVideoDataCallback(
        const char*, const char*, const int&, const int&, const int&, const int&, void*, const int&)
    { }
    virtual void OnRemoteVideoDataCallback(
        const char*, const char*, const int&, const int&, const int&, const int&, void*, const int&)
    { }
    virtual bool OnPreviewsPreProcessCallback(
        const char*, const char*, const int&, const int&, const int&, const int&, void*, const int&)
    {
        return false;
    }
    virtual void OnRemoteAudioDataCallback(
        const char*, const char*, int, const int&, const int&, const int&, void*, const int&)
    { }
};
