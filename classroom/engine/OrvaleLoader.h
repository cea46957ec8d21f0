#pragma once
#include "orvale/OrvaleApi.h"

#include <string>

// Binds the classroom SDK at run time in the SDK child: loads the framework of a class type and forwards each
// call to its entry point. A forwarder loads a variant first when none is loaded; a missing framework or entry
// point makes it a no-op. Used on the child's main thread only.
class OrvaleLoader
{
public:
    static OrvaleLoader* getInstance();

    bool loadOrvale(const std::string& type);
    bool initFunc();
    void* getFunc(const char* name) const;
    void reset();
    const std::string& loadedType() const { return m_type; }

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
    std::string getVersion();
    bool isSupportFaceDetect();
    void setFaceConfig(const char* opt);
    void setCloudConfig(const char* key, const char* value);
    void destroyAll();
    void setAppType(int type);
    void registerSignalCommonCallBack(int coreId, OrvaleCommonCallBack cb);
    void registerNetworkCommonCallBack(int coreId, OrvaleCommonCallBack cb);
    void registerLogCommonCallBack(int coreId, OrvaleCommonCallBack cb);
    void registerCoreCommonCallBack(int coreId, OrvaleCommonCallBack cb);
    void registerAudioDataCallBack(int coreId, OrvaleAudioDataCallBack cb);
    void registerVideoDataCallBack(int coreId, OrvaleVideoDataCallBack cb);
    void registerDeviceCommonCallBack(int coreId, OrvaleCommonCallBack cb);

    // For tests: the folder that holds the frameworks in place of the one next to brenzosdk's bundle.
    static void setHotDirOverride(const std::string& dir);

private:
    OrvaleLoader() = default;
    void ensureLoaded(const char* type);

    std::string m_type;
    void* m_handle = nullptr;
    decltype(&::initCore) m_initCore = nullptr;
    decltype(&::destroyCore) m_destroyCore = nullptr;
    decltype(&::startRoom) m_startRoom = nullptr;
    decltype(&::stopRoom) m_stopRoom = nullptr;
    decltype(&::setLogLevel) m_setLogLevel = nullptr;
    decltype(&::sendAudioData) m_sendAudioData = nullptr;
    decltype(&::sendVideoData) m_sendVideoData = nullptr;
    decltype(&::setCameraCtrl) m_setCameraCtrl = nullptr;
    decltype(&::setMicphoneCtrl) m_setMicphoneCtrl = nullptr;
    decltype(&::setSpeakerCtrl) m_setSpeakerCtrl = nullptr;
    decltype(&::sendSignalMessage) m_sendSignalMessage = nullptr;
    decltype(&::getVersion) m_getVersion = nullptr;
    decltype(&::isSupportFaceDetect) m_isSupportFaceDetect = nullptr;
    decltype(&::setFaceConfig) m_setFaceConfig = nullptr;
    decltype(&::setCloudConfig) m_setCloudConfig = nullptr;
    decltype(&::destroyAll) m_destroyAll = nullptr;
    decltype(&::setAppType) m_setAppType = nullptr;
    decltype(&::setDllLoadDir) m_setDllLoadDir = nullptr;
    decltype(&::registerSignalCommonCallBack) m_registerSignalCommonCallBack = nullptr;
    decltype(&::registerNetworkCommonCallBack) m_registerNetworkCommonCallBack = nullptr;
    decltype(&::registerLogCommonCallBack) m_registerLogCommonCallBack = nullptr;
    decltype(&::registerCoreCommonCallBack) m_registerCoreCommonCallBack = nullptr;
    decltype(&::registerAudioDataCallBack) m_registerAudioDataCallBack = nullptr;
    decltype(&::registerVideoDataCallBack) m_registerVideoDataCallBack = nullptr;
    decltype(&::registerDeviceCommonCallBack) m_registerDeviceCommonCallBack = nullptr;
};

// The folder that holds the SDK frameworks: three levels above brenzosdk's own folder.
std::string getHotDir();
std::string getHotFilePath(const std::string& name);
