#pragma once

#include "nimbra/NimbraApi.h"

// The ability path's callbacks of the real-time SDK. They run on the SDK's threads: each copies what it got and
// continues on the renderer thread, except the camera's pre-processing, which runs the face engine right there.

// The answer to every callNative; "createEngine" registers the event callbacks below first.
void CallNativeCallback(NimbraText method, NimbraText data);

void ClassroomStateCallbackImpl(NimbraText text);
void CameraCtrlResponseCallbackImpl(NimbraText text);
void MicCtrlResponseCallbackImpl(NimbraText text);
void SpeakerCtrlResponseCallbackImpl(NimbraText text);
void AppCmdCallbackImpl(NimbraText cmd, int error, NimbraText data);
void SignalStateCallbackImpl(NimbraText cmd, int error, NimbraText data);
void SignalMsgCallbackImpl(NimbraText cmd, int error, NimbraText data);
void LogCallbackImpl(NimbraText name, NimbraText tag, NimbraText msg);
void PreviewVideoDataCallbackImpl(NimbraText uid, int& width, int& height, int& rotation, int& faceCount,
    const void* frame, int& size, NimbraText streamId);
void RemoteVideoDataCallbackImpl(NimbraText uid, int& width, int& height, int& rotation, int& faceCount,
    const void* frame, int& size, NimbraText streamId);
bool PreviewsPreProcessCallbackImpl(NimbraText uid, int& width, int& height, int& rotation, int& faceCount,
    const void* frame, int& size, NimbraText streamId);
void RemoteAudioDataCallbackImpl(NimbraText uid, int sampleRate, int& channelCount, int& bytesPerSample, int& volume,
    const void* frame, int& size, NimbraText streamId);
