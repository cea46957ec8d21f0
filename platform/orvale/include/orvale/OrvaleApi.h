/*
 * Declares the calls that create a numbered core, run its room, feed it audio and video and
 * control its devices, and the callback types by which it reports back. Each callback type starts
 * with a coreId, so one function can serve several cores.
 */
#pragma once
// C interface of the classroom SDK. Every text is NUL-terminated UTF-8; "json" texts hold one JSON object.
// Callbacks arrive on the SDK's own threads; their texts and buffers are valid only during the call.
#include <wchar.h>

#ifdef __cplusplus
extern "C" {
#endif

// There is no user pointer, so a receiver has to find its object through coreId or global state.
// Five register functions share this type, and no argument names the registration.
typedef void (*OrvaleCommonCallBack)(int coreId, int error, const char* json);
// The buffer is measured by size, not by a terminating NUL, as audio data may contain zero bytes.
typedef void (*OrvaleAudioDataCallBack)(
    int coreId, const char* type, const char* handle, char* data, unsigned size, unsigned volume);
typedef void (*OrvaleVideoDataCallBack)(
    int coreId, const char* type, const char* second, char* data, unsigned size, int width, int height, int last);

void initCore(int coreId, int type, const char* opt);
void destroyCore(int coreId);
void startRoom(int coreId, const char* opt);
void stopRoom(int coreId);
void setLogLevel(int coreId, int level);
void sendAudioData(int coreId, char* data, unsigned size, int flag);
void sendVideoData(int coreId, char* data, unsigned size, unsigned width, unsigned height);
void setCameraCtrl(int coreId, const char* opt);
void setMicphoneCtrl(int coreId, const char* opt);
void setSpeakerCtrl(int coreId, const char* opt);
void sendSignalMessage(int coreId, const char* data);
const char* getVersion(void);
bool isSupportFaceDetect(void);
void setFaceConfig(const char* opt);
void setCloudConfig(const char* key, const char* value);
void destroyAll(void);
void setAppType(int type);
// This text is wide, unlike the others: wchar_t has 16 bits on Windows but 32 on Linux, so a cast
// from UTF-8 won't do.
void setDllLoadDir(const wchar_t* dir);
void registerSignalCommonCallBack(int coreId, OrvaleCommonCallBack cb);
void registerNetworkCommonCallBack(int coreId, OrvaleCommonCallBack cb);
void registerLogCommonCallBack(int coreId, OrvaleCommonCallBack cb);
void registerCoreCommonCallBack(int coreId, OrvaleCommonCallBack cb);
void registerAudioDataCallBack(int coreId, OrvaleAudioDataCallBack cb);
void registerVideoDataCallBack(int coreId, OrvaleVideoDataCallBack cb);
void registerDeviceCommonCallBack(int coreId, OrvaleCommonCallBack cb);

#ifdef __cplusplus
}
#endif
