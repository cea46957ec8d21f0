#pragma once

#include "nimbra/NimbraApi.h"

#include <atomic>
#include <mutex>
#include <string>

// The one run-time binding of the real-time SDK, shared by the AI-course page paths. It opens the framework on
// first use, resolves its entry points by name and forwards each call unchanged. A missing framework makes every
// call try the load again (and log again); a missing entry point makes its wrapper do nothing.
class NimbraProxy
{
public:
    static NimbraProxy* getInstance();

    // In-process tests name the framework here; otherwise it lies beside the helper application.
    static void setFrameworkPath(const std::string& path);
    static std::string frameworkPath();

    bool loadNimbra();
    void initFunc();
    void* getFunc(const char* name) const;
    // Forgets the opened framework and the entry points (the framework stays open).
    void reset();

    void createEngine(int appType, int roomType);
    void destroyEngine();
    void callNative(const std::string& method, const std::string& params, NimbraNativeReply reply);
    void initClassroom(const std::string& text);
    void startClassroom(const std::string& text);
    void exitClassroom();
    void sendSignalMsg(const std::string& text);
    void cameraCtrl(const std::string& text);
    void micCtrl(const std::string& text);
    void speakerCtrl(const std::string& text);
    void setFaceEngineMode(int mode);
    void setHostAddress(const std::string& text);
    void setAccessToken(const std::string& text);
    void sendUserEvn(std::string& message);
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

private:
    NimbraProxy() = default;
    // The entry point of this index, loading the framework first when needed; null when unavailable.
    void* entry(int index);
    template <typename Fn, typename... Args> void call(int index, Args&&... args);

    std::mutex loadMutex_; // the load and reset; calls into the SDK take no lock
    std::atomic<void*> handle_ { nullptr };
    void* entries_[nimbra::kEntryPointCount] = {};
};
