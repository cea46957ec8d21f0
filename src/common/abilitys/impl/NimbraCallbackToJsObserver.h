/*
 * Stateless observer: whatever an override receives is turned into a page call before it returns,
 * so no pointer is kept. The answers to callNative and the camera's pre-processing are not
 * overridden and keep the base's do-nothing behaviour, the latter returning false.
 */
#pragma once

#include "ICallbackObserver.h"

// Turns the real-time SDK's events into calls of the page's registered ability function.
class NimbraCallbackToJsObserver : public ICallbackObserver
{
public:
    // The signatures must match ICallbackObserver exactly, down to which numbers come by
    // reference; the override keyword turns a mismatch into a compile error instead of an event
    // silently lost.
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
    void OnRemoteAudioDataCallback(const char* uid, const char* streamId, int sampleRate, const int& channelCount,
        const int& bytesPerSample, const int& volume, void* frame, const int& size) override;
};
