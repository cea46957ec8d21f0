/*
 * Declares the C entry points a client drives the SDK through, the shapes of the callbacks it
 * answers with, and a table of the entry point names. Control goes in through plain calls and
 * comes back through registered function pointers, so a client registers its callbacks before the
 * calls whose answers it wants. Video and audio frames arrive as raw bytes with their size and
 * format beside them. A new entry point needs both its declaration and its name in the table.
 */
#pragma once
#include <string>

// The C interface of our real-time SDK. Texts are NUL-terminated UTF-8 owned by the caller for the call;
// callbacks leave from the SDK's own threads. The SDK keeps one callback of each kind.
using NimbraText = signed char const*;
using NimbraTextCallback = void (*)(NimbraText text);
using NimbraCmdCallback = void (*)(NimbraText cmd, int error, NimbraText data);
using NimbraLogCallback = void (*)(NimbraText first, NimbraText second, NimbraText third);
using NimbraVideoCallback = void (*)(NimbraText userId, int& width, int& height, int& rotation, int& faces,
    const void* bytes, int& length, NimbraText streamId);
using NimbraPreProcessCallback = bool (*)(NimbraText userId, int& width, int& height, int& rotation, int& faces,
    const void* bytes, int& length, NimbraText streamId);
using NimbraAudioCallback = void (*)(NimbraText userId, int sampleRate, int& channels, int& bytesPerSample, int& volume,
    const void* bytes, int& length, NimbraText streamId);
using NimbraNativeReply = void (*)(NimbraText method, NimbraText data);

extern "C" {
void createEngine(int appType, int roomType);
void destroyEngine();
// The reply may be null; the method still runs, but no answer is sent.
void callNative(NimbraText method, NimbraText params, NimbraNativeReply reply);
void initClassroom(NimbraText text);
void startClassroom(NimbraText text);
void roomCtrl();
void exitClassroom();
void sendVideoFrame();
void sendAudioFrame();
void sendSignalMsg(NimbraText text);
void cameraCtrl(NimbraText text);
void micCtrl(NimbraText text);
void speakerCtrl(NimbraText text);
void getVersion();
void setSdkMode();
// NIMBRA_WITHOUT_FACE_MODE compiles the export out while its name stays in the table, so a lookup
// of it may fail.
void setFaceEngineMode(int mode);
void setQOEMode();
void setHostAddress(NimbraText text);
void setAccessToken(NimbraText text);
void setProxy();
void externalCtrl();
// Takes a C++ string by reference despite the C linkage, so caller and SDK must agree on the
// layout of std::string.
void sendUserEnv(std::string& message);
// For this and the other register functions, null empties the slot and a second callback replaces
// the first.
void registerClassroomStateCallback(NimbraTextCallback cb);
void registerCameraCtrlResponseCallback(NimbraTextCallback cb);
void registerMicCtrlResponseCallback(NimbraTextCallback cb);
void registerSpeakerCtrlResponseCallback(NimbraTextCallback cb);
void registerAppCmdCallback(NimbraCmdCallback cb);
void registerSignalStateCallback(NimbraCmdCallback cb);
void registerSignalMsgCallback(NimbraCmdCallback cb);
void registerLogCallback(NimbraLogCallback cb);
void registerPreviewVideoDataCallback(NimbraVideoCallback cb);
void registerRemoteVideoDataCallback(NimbraVideoCallback cb);
void registerPreviewsPreProcessCallback(NimbraPreProcessCallback cb);
void registerRemoteAudioDataCallback(NimbraAudioCallback cb);
}

namespace nimbra {
// The entry points in the order the binding resolves them.
inline constexpr const char* kEntryPoints[] = { "createEngine", "destroyEngine", "callNative", "initClassroom",
    "startClassroom", "roomCtrl", "exitClassroom", "sendVideoFrame", "sendAudioFrame", "sendSignalMsg", "cameraCtrl",
    "micCtrl", "speakerCtrl", "getVersion", "setSdkMode", "setFaceEngineMode", "setQOEMode", "setHostAddress",
    "setAccessToken", "setProxy", "externalCtrl", "sendUserEnv", "registerClassroomStateCallback",
    "registerCameraCtrlResponseCallback", "registerMicCtrlResponseCallback", "registerSpeakerCtrlResponseCallback",
    "registerAppCmdCallback", "registerSignalStateCallback", "registerSignalMsgCallback", "registerLogCallback",
    "registerPreviewVideoDataCallback", "registerRemoteVideoDataCallback", "registerPreviewsPreProcessCallback",
    "registerRemoteAudioDataCallback" };
// Follows the table by itself, 34 names now.
inline constexpr int kEntryPointCount = sizeof(kEntryPoints) / sizeof(kEntryPoints[0]);
} // namespace nimbra
