/*
 * Adapter that puts the OrvaleProxy singleton behind the IOrvaleProxy interface, so that
 * OrvaleWrapper can be pointed at another implementation in tests. It has no data members, and
 * OrvaleWrapper::proxy() keeps one object of it for the whole process.
 */
#pragma once
#include "IOrvaleProxy.h"

// Hands every call to OrvaleProxy::getInstance() (created on first use), except hasInstance, which only asks.
class OrvaleProxyForward : public IOrvaleProxy
{
public:
    // Ask this before calling another method if the answer matters, because the others go through
    // getInstance() and so bring the instance into being.
    bool hasInstance() override;
    void initCore(int coreId, int type, const char* opt) override;
    void setCloudConfig(const char* key, const char* value) override;
    void destroyCore(int coreId) override;
    void startRoom(int coreId, const char* opt) override;
    void stopRoom(int coreId) override;
    void setCameraCtrl(int coreId, const char* opt) override;
    void setMicphoneCtrl(int coreId, const char* opt) override;
    void sendSignalMessage(int coreId, const char* data) override;
    void registerSignalCommonCallBack(int coreId, OrvaleCommonCallBack cb) override;
    void registerNetworkCommonCallBack(int coreId, OrvaleCommonCallBack cb) override;
    void registerLogCommonCallBack(int coreId, OrvaleCommonCallBack cb) override;
    void registerCoreCommonCallBack(int coreId, OrvaleCommonCallBack cb) override;
    void registerAudioDataCallBack(int coreId, OrvaleAudioDataCallBack cb) override;
    void registerVideoDataCallBack(int coreId, OrvaleVideoDataCallBack cb) override;
    void registerDeviceCommonCallBack(int coreId, OrvaleCommonCallBack cb) override;
    void registerCrashCallback(CrashCallBack cb) override;
};
