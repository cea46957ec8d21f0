/*
 * Binds the SDK framework chosen at run time and passes calls through to it. loadOrvale opens a
 * variant below the hot directory, keeps its handle and has initFunc look up the entry points; one
 * that is not found stays null. The forwarding methods first let ensureLoaded load "1v1" if no
 * variant is loaded, then call their pointer only if it is set. A caller that wants
 * "internationalization" from the start must load it before the first forwarded call. The core
 * callback has to be registered before initCore, which reports a missing entry point through it.
 */
#include "OrvaleProxy.h"

#include "util/Config.h"
#include "util/RenderUtil.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Passed to the core callback unchanged when initCore has no entry point to call, so it must stay
// valid JSON.
const char kLoadFail[] = "{\"data\":{\"error\":\"bridge_orvaledll_load_fail\"},\"type\":\"CORE_INIT_FAIL\"}";

// The SDK takes its folder as wide characters; the UTF-8 text is decoded code point by code point.
std::wstring wideText(const std::string& text)
{
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte tells how many continuation bytes follow, and its low bits start the code
        // point. E4 B8 AD gives extra = 2 and point 0x04, then 0x138, then 0x4E2D. A stray
        // continuation byte gets extra = 0 and passes through as its own value.
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        wchar_t point = static_cast<wchar_t>(extra == 3 ? c & 0x07 : extra == 2 ? c & 0x0F : extra == 1 ? c & 0x1F : c);
        ++i;
        // The bound on i ends a sequence that is cut short at the end of the text; the bits read
        // so far are still pushed.
        for (; extra > 0 && i < text.size(); --extra, ++i)
            point = static_cast<wchar_t>((point << 6) | (static_cast<unsigned char>(text[i]) & 0x3F));
        out.push_back(point);
    }
    return out;
}

} // namespace

OrvaleProxy* OrvaleProxy::getInstance()
{
    static OrvaleProxy instance;
    return &instance;
}

bool OrvaleProxy::loadOrvale(const std::string& type)
{
    const char* framework = nullptr;
    if (type == "1v1")
        framework = "orvale_mac_framework.framework/orvale_mac_framework";
    else if (type == "internationalization")
        framework = "orvale_mac_framework2.framework/orvale_mac_framework2";
    // Checked before reset(), so an unknown type leaves the variant loaded so far in use.
    if (!framework) {
        util::sc("bridge_orvaledll_type_error", type);
        return false;
    }
    if (type == type_ && handle_)
        return true;
    // From here on the previous variant is forgotten even if dlopen fails. type_ then stays empty,
    // and the next forwarded call tries "1v1".
    reset();
    const std::string path = util::getHotDir() + framework;
    // RTLD_NOW makes unresolved symbols fail here instead of at a later call; RTLD_GLOBAL offers
    // the framework's symbols to libraries loaded after it.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (!handle) {
        // dlerror may return null, from which a std::string must not be built.
        const char* error = ::dlerror();
        const std::string reason = error ? error : "";
        // The fixed part of the message takes 13 characters plus the terminator, so 32 spare bytes
        // hold it whatever the lengths of type and reason.
        std::vector<char> text(type.size() + reason.size() + 32);
        std::snprintf(text.data(), text.size(), "type = %s err= %s", type.c_str(), reason.c_str());
        util::sc("bridge_orvaleframework_load_fail", text.data());
        return false;
    }
    type_ = type;
    // Must be set before initFunc, because getFunc searches handle_ and finds nothing while it is
    // null.
    handle_ = handle;
    initFunc();
    // Both setters are optional: a variant that lacks them still counts as loaded.
    if (setDllLoadDir_)
        setDllLoadDir_(wideText(util::getHotDir()).c_str());
    if (setCloudConfig_)
        setCloudConfig_("speaker", util::getSpeaker().c_str());
    return true;
}

void OrvaleProxy::reset()
{
    // Assigning a default object clears type_, handle_ and the function pointers together, fields
    // added later included. The core callback is carried across because loadOrvale comes through
    // here too, and initCore needs it to report a failed load.
    OrvaleCommonCallBack kept = coreCallback_;
    *this = OrvaleProxy();
    coreCallback_ = kept;
}

// F is deduced from the member, so the signature comes from the SDK header. dlsym cannot check it:
// the name must match the member's declaration. A missing symbol stores null.
template <typename F> void OrvaleProxy::resolve(const char* name, F& function)
{
    function = reinterpret_cast<F>(getFunc(name));
}

// A symbol that is missing does not stop the rest and does not change the result; callers have to
// test each pointer.
bool OrvaleProxy::initFunc()
{
    resolve("initCore", initCore_);
    resolve("destroyCore", destroyCore_);
    resolve("startRoom", startRoom_);
    resolve("stopRoom", stopRoom_);
    resolve("setLogLevel", setLogLevel_);
    resolve("sendAudioData", sendAudioData_);
    resolve("sendVideoData", sendVideoData_);
    resolve("setCameraCtrl", setCameraCtrl_);
    resolve("setMicphoneCtrl", setMicphoneCtrl_);
    resolve("setSpeakerCtrl", setSpeakerCtrl_);
    resolve("sendSignalMessage", sendSignalMessage_);
    resolve("registerSignalCommonCallBack", registerSignalCommonCallBack_);
    resolve("registerNetworkCommonCallBack", registerNetworkCommonCallBack_);
    resolve("registerLogCommonCallBack", registerLogCommonCallBack_);
    resolve("registerCoreCommonCallBack", registerCoreCommonCallBack_);
    resolve("registerAudioDataCallBack", registerAudioDataCallBack_);
    resolve("registerVideoDataCallBack", registerVideoDataCallBack_);
    resolve("registerDeviceCommonCallBack", registerDeviceCommonCallBack_);
    resolve("getVersion", getVersion_);
    resolve("isSupportFaceDetect", isSupportFaceDetect_);
    resolve("setFaceConfig", setFaceConfig_);
    resolve("destroyAll", destroyAll_);
    resolve("setCloudConfig", setCloudConfig_);
    resolve("setAppType", setAppType_);
    resolve("setDllLoadDir", setDllLoadDir_);
    return true;
}

// Logs a failure also when no framework is loaded, since a null handle_ is never searched.
void* OrvaleProxy::getFunc(const char* name)
{
    void* function = handle_ ? ::dlsym(handle_, name) : nullptr;
    if (!function)
        util::sc("bridge_orvaledll_getfunc_fail", name);
    return function;
}

void OrvaleProxy::ensureLoaded()
{
    // type_ is set only after a successful dlopen, so a failed load is tried again at each
    // forwarded call.
    if (type_.empty())
        loadOrvale("1v1");
}

void OrvaleProxy::initCore(int coreId, int type, const char* json)
{
    ensureLoaded();
    if (initCore_)
        initCore_(coreId, type, json);
    else if (coreCallback_)
        coreCallback_(coreId, 0, kLoadFail);
}

// Pastes "_" onto the name to reach the member, so destroyCore calls destroyCore_. It expands to
// several statements and must not be the body of an if without braces.
#define LUMO_FORWARD(function, ...)                                                                                    \
    ensureLoaded();                                                                                                    \
    if (function##_)                                                                                                   \
        function##_(__VA_ARGS__);

void OrvaleProxy::destroyCore(int coreId)
{
    LUMO_FORWARD(destroyCore, coreId)
}

void OrvaleProxy::startRoom(int coreId, const char* json)
{
    LUMO_FORWARD(startRoom, coreId, json)
}

void OrvaleProxy::stopRoom(int coreId)
{
    LUMO_FORWARD(stopRoom, coreId)
}

void OrvaleProxy::setLogLevel(int coreId, int level)
{
    LUMO_FORWARD(setLogLevel, coreId, level)
}

void OrvaleProxy::sendAudioData(int coreId, char* data, unsigned size, int flag)
{
    LUMO_FORWARD(sendAudioData, coreId, data, size, flag)
}

void OrvaleProxy::sendVideoData(int coreId, char* data, unsigned size, unsigned width, unsigned height)
{
    LUMO_FORWARD(sendVideoData, coreId, data, size, width, height)
}

void OrvaleProxy::setCameraCtrl(int coreId, const char* json)
{
    LUMO_FORWARD(setCameraCtrl, coreId, json)
}

void OrvaleProxy::setMicphoneCtrl(int coreId, const char* json)
{
    LUMO_FORWARD(setMicphoneCtrl, coreId, json)
}

void OrvaleProxy::setSpeakerCtrl(int coreId, const char* json)
{
    LUMO_FORWARD(setSpeakerCtrl, coreId, json)
}

void OrvaleProxy::sendSignalMessage(int coreId, const char* json)
{
    LUMO_FORWARD(sendSignalMessage, coreId, json)
}

void OrvaleProxy::registerSignalCommonCallBack(int coreId, OrvaleCommonCallBack callback)
{
    LUMO_FORWARD(registerSignalCommonCallBack, coreId, callback)
}

void OrvaleProxy::registerNetworkCommonCallBack(int coreId, OrvaleCommonCallBack callback)
{
    LUMO_FORWARD(registerNetworkCommonCallBack, coreId, callback)
}

void OrvaleProxy::registerLogCommonCallBack(int coreId, OrvaleCommonCallBack callback)
{
    LUMO_FORWARD(registerLogCommonCallBack, coreId, callback)
}

void OrvaleProxy::registerCoreCommonCallBack(int coreId, OrvaleCommonCallBack callback)
{
    // Stored before forwarding, so it is kept even if the load inside the macro fails. There is
    // one slot for all core ids: the last registration wins.
    coreCallback_ = callback;
    LUMO_FORWARD(registerCoreCommonCallBack, coreId, callback)
}

void OrvaleProxy::registerAudioDataCallBack(int coreId, OrvaleAudioDataCallBack callback)
{
    LUMO_FORWARD(registerAudioDataCallBack, coreId, callback)
}

void OrvaleProxy::registerVideoDataCallBack(int coreId, OrvaleVideoDataCallBack callback)
{
    LUMO_FORWARD(registerVideoDataCallBack, coreId, callback)
}

void OrvaleProxy::registerDeviceCommonCallBack(int coreId, OrvaleCommonCallBack callback)
{
    LUMO_FORWARD(registerDeviceCommonCallBack, coreId, callback)
}

void OrvaleProxy::destroyAll()
{
    // Only the SDK is told; handle_ and the pointers stay, so later calls still reach the same
    // framework.
    ensureLoaded();
    if (destroyAll_)
        destroyAll_();
}

#undef LUMO_FORWARD
