#pragma once
#include "orvale/OrvaleApi.h"

// The calls the SDK facade makes on the SDK sub-process's parent side. The facade uses OrvaleProxyForward (the
// real proxy) unless a test hands it a recording double.
class IOrvaleProxy
{
public:
    using CrashCallBack = void (*)();

    virtual ~IOrvaleProxy() = default;

    // True once the real proxy exists; asking never creates it.
    virtual bool hasInstance() = 0;

    virtual void initCore(int coreId, int type, const char* opt) = 0;
    virtual void setCloudConfig(const char* key, const char* value) = 0;
    virtual void destroyCore(int coreId) = 0;
    virtual void startRoom(int coreId, const char* opt) = 0;
    virtual void stopRoom(int coreId) = 0;
    virtual void setCameraCtrl(int coreId, const char* opt) = 0;
    virtual void setMicphoneCtrl(int coreId, const char* opt) = 0;
    virtual void sendSignalMessage(int coreId, const char* data) = 0;

    virtual void registerSignalCommonCallBack(int coreId, OrvaleCommonCallBack cb) = 0;
    virtual void registerNetworkCommonCallBack(int coreId, OrvaleCommonCallBack cb) = 0;
    virtual void registerLogCommonCallBack(int coreId, OrvaleCommonCallBack cb) = 0;
    virtual void registerCoreCommonCallBack(int coreId, OrvaleCommonCallBack cb) = 0;
    virtual void registerAudioDataCallBack(int coreId, OrvaleAudioDataCallBack cb) = 0;
    virtual void registerVideoDataCallBack(int coreId, OrvaleVideoDataCallBack cb) = 0;
    virtual void registerDeviceCommonCallBack(int coreId, OrvaleCommonCallBack cb) = 0;
    virtual void registerCrashCallback(CrashCallBack cb) = 0;
};
