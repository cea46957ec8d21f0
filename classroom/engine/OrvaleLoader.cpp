/*
 * Opens one of two SDK frameworks with dlopen and routes calls through function pointers looked up
 * in it. loadOrvale() picks the framework by type, drops the previous binding, opens the new one
 * and has initFunc() fill the pointers; the forwarders made by ORVALE_FORWARD then test their
 * pointer on each call. An empty m_type means that nothing is bound. The folder is read at load
 * time, so an override must be set before the load it is meant for.
 */
#include "OrvaleLoader.h"

#include "sdkutil.h"

#include <dlfcn.h>

namespace {

std::string s_hotDirOverride;

// F is deduced from the slot, so the untyped address gets the signature declared in the SDK
// header. An absent symbol leaves null in the slot, which callers test before use.
template <typename F> void resolve(void* handle, const char* name, F& slot)
{
    slot = reinterpret_cast<F>(::dlsym(handle, name));
}

} // namespace

std::string getHotDir()
{
    if (!s_hotDirOverride.empty())
        return s_hotDirOverride;
    return sdkutil::GetExePath() + "/../../../";
}

std::string getHotFilePath(const std::string& name)
{
    return getHotDir() + "/" + name;
}

// Affects later loads only; a framework already open stays bound. An empty dir brings back the
// derived folder.
void OrvaleLoader::setHotDirOverride(const std::string& dir)
{
    s_hotDirOverride = dir;
}

OrvaleLoader* OrvaleLoader::getInstance()
{
    static OrvaleLoader* loader = new OrvaleLoader();
    return loader;
}

// True if the framework of this type is bound on return. An unknown type returns false before
// anything changes, whereas a failed dlopen leaves the loader empty, since the old binding is
// dropped first.
bool OrvaleLoader::loadOrvale(const std::string& type)
{
    const char* framework = nullptr;
    if (type == "1v1")
        framework = "orvale_mac_framework.framework/orvale_mac_framework";
    else if (type == "internationalization")
        framework = "orvale_mac_framework2.framework/orvale_mac_framework2";
    else
        return false;
    if (type == m_type && m_handle)
        return true;
    reset();
    const std::string path = getHotDir() + framework;
    // RTLD_NOW makes unresolved symbols fail here instead of at a first call; RTLD_GLOBAL offers
    // the framework's symbols to libraries loaded later.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (!handle) {
        const char* err = ::dlerror();
        sdkutil::log("type = %s err= %s", type.c_str(), err ? err : "");
        return false;
    }
    m_type = type;
    m_handle = handle;
    initFunc();
    // Optional entry point: a framework that has it is told its folder before any forwarded call.
    if (m_setDllLoadDir) {
        const std::string dir = getHotDir();
        const std::wstring wide(dir.begin(), dir.end());
        m_setDllLoadDir(wide.c_str());
    }
    return true;
}

// The result is true even with no handle or with symbols missing, so each pointer has to be tested
// by itself.
bool OrvaleLoader::initFunc()
{
    void* h = m_handle;
    if (!h)
        return true;
    resolve(h, "initCore", m_initCore);
    resolve(h, "destroyCore", m_destroyCore);
    resolve(h, "startRoom", m_startRoom);
    resolve(h, "stopRoom", m_stopRoom);
    resolve(h, "setLogLevel", m_setLogLevel);
    resolve(h, "sendAudioData", m_sendAudioData);
    resolve(h, "sendVideoData", m_sendVideoData);
    resolve(h, "setCameraCtrl", m_setCameraCtrl);
    resolve(h, "setMicphoneCtrl", m_setMicphoneCtrl);
    resolve(h, "setSpeakerCtrl", m_setSpeakerCtrl);
    resolve(h, "sendSignalMessage", m_sendSignalMessage);
    resolve(h, "getVersion", m_getVersion);
    resolve(h, "isSupportFaceDetect", m_isSupportFaceDetect);
    resolve(h, "setFaceConfig", m_setFaceConfig);
    resolve(h, "setCloudConfig", m_setCloudConfig);
    resolve(h, "destroyAll", m_destroyAll);
    resolve(h, "setAppType", m_setAppType);
    resolve(h, "setDllLoadDir", m_setDllLoadDir);
    resolve(h, "registerSignalCommonCallBack", m_registerSignalCommonCallBack);
    resolve(h, "registerNetworkCommonCallBack", m_registerNetworkCommonCallBack);
    resolve(h, "registerLogCommonCallBack", m_registerLogCommonCallBack);
    resolve(h, "registerCoreCommonCallBack", m_registerCoreCommonCallBack);
    resolve(h, "registerAudioDataCallBack", m_registerAudioDataCallBack);
    resolve(h, "registerVideoDataCallBack", m_registerVideoDataCallBack);
    resolve(h, "registerDeviceCommonCallBack", m_registerDeviceCommonCallBack);
    return true;
}

// Looks in the bound framework without loading one; null when nothing is bound or the symbol is
// absent.
void* OrvaleLoader::getFunc(const char* name) const
{
    return m_handle ? ::dlsym(m_handle, name) : nullptr;
}

// Assigning a fresh object clears type, handle and pointers together, so a newly added member is
// covered too. No dlclose is called here.
void OrvaleLoader::reset()
{
    *this = OrvaleLoader();
}

// The type counts only when nothing is bound: once "1v1" is loaded, setAppType() asks for
// "internationalization" but still calls into the "1v1" framework. After a failed load m_type is
// empty, so the next call tries again.
void OrvaleLoader::ensureLoaded(const char* type)
{
    if (m_type.empty())
        loadOrvale(type);
}

// The name is pasted as the method and as its m_ pointer, so both must match; params and args
// carry their own parentheses and must list the same arguments in the same order.
#define ORVALE_FORWARD(name, params, args)                                                                             \
    void OrvaleLoader::name params                                                                                     \
    {                                                                                                                  \
        ensureLoaded("1v1");                                                                                           \
        if (m_##name)                                                                                                  \
            m_##name args;                                                                                             \
    }

ORVALE_FORWARD(initCore, (int coreId, int type, const char* opt), (coreId, type, opt))
ORVALE_FORWARD(destroyCore, (int coreId), (coreId))
ORVALE_FORWARD(startRoom, (int coreId, const char* opt), (coreId, opt))
ORVALE_FORWARD(stopRoom, (int coreId), (coreId))
ORVALE_FORWARD(setLogLevel, (int coreId, int level), (coreId, level))
ORVALE_FORWARD(sendAudioData, (int coreId, char* data, unsigned size, int flag), (coreId, data, size, flag))
ORVALE_FORWARD(sendVideoData, (int coreId, char* data, unsigned size, unsigned width, unsigned height),
    (coreId, data, size, width, height))
ORVALE_FORWARD(setCameraCtrl, (int coreId, const char* opt), (coreId, opt))
ORVALE_FORWARD(setMicphoneCtrl, (int coreId, const char* opt), (coreId, opt))
ORVALE_FORWARD(setSpeakerCtrl, (int coreId, const char* opt), (coreId, opt))
ORVALE_FORWARD(sendSignalMessage, (int coreId, const char* data), (coreId, data))
ORVALE_FORWARD(setFaceConfig, (const char* opt), (opt))
ORVALE_FORWARD(setCloudConfig, (const char* key, const char* value), (key, value))
ORVALE_FORWARD(destroyAll, (), ())
ORVALE_FORWARD(registerSignalCommonCallBack, (int coreId, OrvaleCommonCallBack cb), (coreId, cb))
ORVALE_FORWARD(registerNetworkCommonCallBack, (int coreId, OrvaleCommonCallBack cb), (coreId, cb))
ORVALE_FORWARD(registerLogCommonCallBack, (int coreId, OrvaleCommonCallBack cb), (coreId, cb))
ORVALE_FORWARD(registerCoreCommonCallBack, (int coreId, OrvaleCommonCallBack cb), (coreId, cb))
ORVALE_FORWARD(registerAudioDataCallBack, (int coreId, OrvaleAudioDataCallBack cb), (coreId, cb))
ORVALE_FORWARD(registerVideoDataCallBack, (int coreId, OrvaleVideoDataCallBack cb), (coreId, cb))
ORVALE_FORWARD(registerDeviceCommonCallBack, (int coreId, OrvaleCommonCallBack cb), (coreId, cb))

#undef ORVALE_FORWARD

std::string OrvaleLoader::getVersion()
{
    ensureLoaded("1v1");
    // A missing entry point and a null result both become an empty string, as std::string must not
    // be built from null.
    const char* version = m_getVersion ? m_getVersion() : nullptr;
    return version ? std::string(version) : std::string();
}

// Answers true when the entry point is missing or no framework could be loaded.
bool OrvaleLoader::isSupportFaceDetect()
{
    ensureLoaded("1v1");
    return m_isSupportFaceDetect ? m_isSupportFaceDetect() : true;
}

void OrvaleLoader::setAppType(int type)
{
    ensureLoaded("internationalization");
    if (m_setAppType)
        m_setAppType(type);
}
