/*
 * Stateless pass-through from the IOrvaleProxy interface to the OrvaleProxy singleton: a method
 * takes its arguments, hands them on unchanged to the method of the same name and returns at once.
 * Pointers are not copied or checked for null on the way, so the caller's text has to stay valid
 * for the length of the call.
 */
#include "OrvaleProxyForward.h"

#include "OrvaleProxy.h"

bool OrvaleProxyForward::hasInstance()
{
    // Static query that leaves the singleton uncreated, which lets OrvaleWrapper::setOrvaleConfig
    // hold a setting back until there is a proxy to take it.
    return OrvaleProxy::hasInstance();
}

void OrvaleProxyForward::initCore(int coreId, int type, const char* opt)
{
    OrvaleProxy::getInstance()->initCore(coreId, type, opt);
}

void OrvaleProxyForward::setCloudConfig(const char* key, const char* value)
{
    // No core id goes along, unlike most calls here; OrvaleWrapper::InitCore replays its stored
    // settings through this after initCore.
    OrvaleProxy::getInstance()->setCloudConfig(key, value);
}

void OrvaleProxyForward::destroyCore(int coreId)
{
    OrvaleProxy::getInstance()->destroyCore(coreId);
}

void OrvaleProxyForward::startRoom(int coreId, const char* opt)
{
    OrvaleProxy::getInstance()->startRoom(coreId, opt);
}

void OrvaleProxyForward::stopRoom(int coreId)
{
    OrvaleProxy::getInstance()->stopRoom(coreId);
}

void OrvaleProxyForward::setCameraCtrl(int coreId, const char* opt)
{
    OrvaleProxy::getInstance()->setCameraCtrl(coreId, opt);
}

void OrvaleProxyForward::setMicphoneCtrl(int coreId, const char* opt)
{
    OrvaleProxy::getInstance()->setMicphoneCtrl(coreId, opt);
}

void OrvaleProxyForward::sendSignalMessage(int coreId, const char* data)
{
    OrvaleProxy::getInstance()->sendSignalMessage(coreId, data);
}

void OrvaleProxyForward::registerSignalCommonCallBack(int coreId, OrvaleCommonCallBack cb)
{
    OrvaleProxy::getInstance()->registerSignalCommonCallBack(coreId, cb);
}

void OrvaleProxyForward::registerNetworkCommonCallBack(int coreId, OrvaleCommonCallBack cb)
{
    OrvaleProxy::getInstance()->registerNetworkCommonCallBack(coreId, cb);
}

void OrvaleProxyForward::registerLogCommonCallBack(int coreId, OrvaleCommonCallBack cb)
{
    OrvaleProxy::getInstance()->registerLogCommonCallBack(coreId, cb);
}

void OrvaleProxyForward::registerCoreCommonCallBack(int coreId, OrvaleCommonCallBack cb)
{
    OrvaleProxy::getInstance()->registerCoreCommonCallBack(coreId, cb);
}

void OrvaleProxyForward::registerAudioDataCallBack(int coreId, OrvaleAudioDataCallBack cb)
{
    OrvaleProxy::getInstance()->registerAudioDataCallBack(coreId, cb);
}

void OrvaleProxyForward::registerVideoDataCallBack(int coreId, OrvaleVideoDataCallBack cb)
{
    OrvaleProxy::getInstance()->registerVideoDataCallBack(coreId, cb);
}

void OrvaleProxyForward::registerDeviceCommonCallBack(int coreId, OrvaleCommonCallBack cb)
{
    OrvaleProxy::getInstance()->registerDeviceCommonCallBack(coreId, cb);
}

void OrvaleProxyForward::registerCrashCallback(CrashCallBack cb)
{
    // The crash callback belongs to no core id, so it cannot tell its receiver which core was
    // running.
    OrvaleProxy::getInstance()->registerCrashCallback(cb);
}
