#pragma once

#include "orvale/OrvaleApi.h"

#include <string>

// The renderer's binding of the classroom SDK: loads one framework variant at run time, resolves its entry points
// by name and forwards calls to them. A missing framework or entry point makes a call a no-op (initCore answers
// through the stored core callback instead). Renderer thread only.
class OrvaleProxy
{
public:
    static OrvaleProxy* getInstance();

    // "1v1" or "internationalization"; true when that variant is loaded.
    bool loadOrvale(const std::string& type);
    // Forgets the loaded framework (without unloading it); keeps the stored core callback.
    void reset();
    bool initFunc();
    void* getFunc(const char* name);

    void initCore(int coreId, int type, const char* json);
    void destroyCore(int coreId);
    void startRoom(int coreId, const char* json);
    void stopRoom(int coreId);
    void setLogLevel(int coreId, int level);
    void sendAudioData(int coreId, char* data, unsigned size, int flag);
    void sendVideoData(int coreId, char* data, unsigned size, unsigned width, unsigned height);
    void setCameraCtrl(int coreId, const char* json);
    void setMicphoneCtrl(int coreId, const char* json);
    void setSpeakerCtrl(int coreId, const char* json);
    void sendSignalMessage(int coreId, const char* json);
    void registerSignalCommonCallBack(int coreId, OrvaleCommonCallBack callback);
    void registerNetworkCommonCallBack(int coreId, OrvaleCommonCallBack callback);
    void registerLogCommonCallBack(int coreId, OrvaleCommonCallBack callback);
    void registerCoreCommonCallBack(int coreId, OrvaleCommonCallBack callback);
    void registerAudioDataCallBack(int coreId, OrvaleAudioDataCallBack callback);
    void registerVideoDataCallBack(int coreId, OrvaleVideoDataCallBack callback);
    void registerDeviceCommonCallBack(int coreId, OrvaleCommonCallBack callback);
    void destroyAll();

private:
    OrvaleProxy() = default;
    // Loads "1v1" when nothing is loaded.
    void ensureLoaded();
    template <typename F> void resolve(const char* name, F& function);

    std::string type_;
    void* handle_ = nullptr;
    decltype(&::initCore) initCore_ = nullptr;
    decltype(&::destroyCore) destroyCore_ = nullptr;
    decltype(&::startRoom) startRoom_ = nullptr;
    decltype(&::stopRoom) stopRoom_ = nullptr;
    decltype(&::setLogLevel) setLogLevel_ = nullptr;
    decltype(&::sendAudioData) sendAudioData_ = nullptr;
    decltype(&::sendVideoData) sendVideoData_ = nullptr;
    decltype(&::setCameraCtrl) setCameraCtrl_ = nullptr;
    decltype(&::setMicphoneCtrl) setMicphoneCtrl_ = nullptr;
    decltype(&::setSpeakerCtrl) setSpeakerCtrl_ = nullptr;
    decltype(&::sendSignalMessage) sendSignalMessage_ = nullptr;
    decltype(&::registerSignalCommonCallBack) registerSignalCommonCallBack_ = nullptr;
    decltype(&::registerNetworkCommonCallBack) registerNetworkCommonCallBack_ = nullptr;
    decltype(&::registerLogCommonCallBack) registerLogCommonCallBack_ = nullptr;
    decltype(&::registerCoreCommonCallBack) registerCoreCommonCallBack_ = nullptr;
    decltype(&::registerAudioDataCallBack) registerAudioDataCallBack_ = nullptr;
    decltype(&::registerVideoDataCallBack) registerVideoDataCallBack_ = nullptr;
    decltype(&::registerDeviceCommonCallBack) registerDeviceCommonCallBack_ = nullptr;
    decltype(&::getVersion) getVersion_ = nullptr;
    decltype(&::isSupportFaceDetect) isSupportFaceDetect_ = nullptr;
    decltype(&::setFaceConfig) setFaceConfig_ = nullptr;
    decltype(&::destroyAll) destroyAll_ = nullptr;
    decltype(&::setCloudConfig) setCloudConfig_ = nullptr;
    decltype(&::setAppType) setAppType_ = nullptr;
    decltype(&::setDllLoadDir) setDllLoadDir_ = nullptr;
    OrvaleCommonCallBack coreCallback_ = nullptr;
};
