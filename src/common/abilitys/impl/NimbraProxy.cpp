/*
 * Binds the SDK's framework at run time and forwards calls to it. The first call that needs an
 * entry point loads the library and resolves the whole table; after that, call looks up a pointer
 * by index, casts it to the expected signature and invokes it. When the library or a single entry
 * is missing, the call does nothing and reports nothing to its caller. The path can be set
 * beforehand and is read only at loading.
 */
#include "NimbraProxy.h"

#include "Util.h"
#include "util/RenderUtil.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Each value is an index into nimbra::kEntryPoints, so both must keep the same order. The
// assertion below checks only the count: two swapped entries would still compile and call the
// wrong function.
enum Entry {
    kCreateEngine,
    kDestroyEngine,
    kCallNative,
    kInitClassroom,
    kStartClassroom,
    kRoomCtrl,
    kExitClassroom,
    kSendVideoFrame,
    kSendAudioFrame,
    kSendSignalMsg,
    kCameraCtrl,
    kMicCtrl,
    kSpeakerCtrl,
    kGetVersion,
    kSetSdkMode,
    kSetFaceEngineMode,
    kSetQOEMode,
    kSetHostAddress,
    kSetAccessToken,
    kSetProxy,
    kExternalCtrl,
    kSendUserEnv,
    kRegisterClassroomState,
    kRegisterCameraCtrl,
    kRegisterMicCtrl,
    kRegisterSpeakerCtrl,
    kRegisterAppCmd,
    kRegisterSignalState,
    kRegisterSignalMsg,
    kRegisterLog,
    kRegisterPreviewVideo,
    kRegisterRemoteVideo,
    kRegisterPreProcess,
    kRegisterRemoteAudio,
    kEntryCount
};
static_assert(kEntryCount == nimbra::kEntryPointCount, "one index per entry point");

std::mutex g_pathMutex;
std::string g_frameworkPath;

// Only reinterprets the string's buffer; the pointer is valid as long as the string lives
// unchanged, here until the SDK call returns.
NimbraText sdkText(const std::string& text)
{
    return reinterpret_cast<NimbraText>(text.c_str());
}

using TextFn = void (*)(NimbraText);
using VoidFn = void (*)();

} // namespace

NimbraProxy* NimbraProxy::getInstance()
{
    static NimbraProxy instance;
    return &instance;
}

// Affects the next load only; a framework already open stays in use. An empty path brings back the
// default.
void NimbraProxy::setFrameworkPath(const std::string& path)
{
    std::lock_guard<std::mutex> lock(g_pathMutex);
    g_frameworkPath = path;
}

std::string NimbraProxy::frameworkPath()
{
    {
        // The block ends the lock before the default path is worked out.
        std::lock_guard<std::mutex> lock(g_pathMutex);
        if (!g_frameworkPath.empty())
            return g_frameworkPath;
    }
    return util::GetWorkPath() + "/../nimbrasdk_mac_framework.framework/Versions/A/nimbrasdk_mac_framework";
}

bool NimbraProxy::loadNimbra()
{
    // The usual case takes no lock. Acquire pairs with the release store below, so a thread that
    // sees the handle also sees the filled table.
    if (handle_.load(std::memory_order_acquire))
        return true;
    // Two threads calling first at once open the framework once; a failed load is tried again by the next call.
    std::lock_guard<std::mutex> lock(loadMutex_);
    // Another thread may have finished loading while this one waited for the lock.
    if (handle_.load(std::memory_order_acquire))
        return true;
    std::fill(std::begin(entries_), std::end(entries_), nullptr);
    const std::string path = frameworkPath();
    // Cleared so that a value left by an earlier call is not taken for this load's error.
    errno = 0;
    // RTLD_NOW resolves the library's undefined symbols here, so an unresolved one fails the load
    // instead of a later call. RTLD_GLOBAL offers its symbols to libraries loaded afterwards.
    void* handle = ::dlopen(path.c_str(), RTLD_GLOBAL | RTLD_NOW);
    if (!handle) {
        // The loader does not keep the system's error number: a file that cannot be read gives its own, one that
        // is there but cannot be loaded ENOEXEC.
        int error = errno;
        if (error == 0)
            error = ::access(path.c_str(), R_OK) != 0 ? errno : ENOEXEC;
        pelto::Util::log("Load nimbra framework err= %d", error);
        return false;
    }
    // A name the library lacks leaves null in its slot; loading still succeeds and only that one
    // call is skipped.
    for (int i = 0; i < kEntryCount; ++i)
        entries_[i] = ::dlsym(handle, nimbra::kEntryPoints[i]);
    // Published last: set earlier, it would let other threads read slots not yet filled.
    handle_.store(handle, std::memory_order_release);
    return true;
}

// Resolves the table again from the current handle without loading anything; with no handle, every
// slot becomes null.
void NimbraProxy::initFunc()
{
    void* handle = handle_.load(std::memory_order_acquire);
    std::lock_guard<std::mutex> lock(loadMutex_);
    for (int i = 0; i < kEntryCount; ++i)
        entries_[i] = handle ? ::dlsym(handle, nimbra::kEntryPoints[i]) : nullptr;
}

// Looks a symbol up by name outside the table. It never loads the framework, so it gives null
// until some other call has.
void* NimbraProxy::getFunc(const char* name) const
{
    void* handle = handle_.load(std::memory_order_acquire);
    return handle && name ? ::dlsym(handle, name) : nullptr;
}

// Forgets the handle and table but does not close the library, so its code stays mapped. The next
// call loads again, using the path set by then.
void NimbraProxy::reset()
{
    std::lock_guard<std::mutex> lock(loadMutex_);
    handle_.store(nullptr, std::memory_order_release);
    std::fill(std::begin(entries_), std::end(entries_), nullptr);
}

// Null means either that loading failed or that the library has no such symbol; callers cannot
// tell which.
void* NimbraProxy::entry(int index)
{
    if (!handle_.load(std::memory_order_acquire) && !loadNimbra())
        return nullptr;
    return entries_[index];
}

// The cast removes all type checking, so Fn must be the exact signature of the SDK function at
// that index; a wrong one is undefined behaviour.
template <typename Fn, typename... Args> void NimbraProxy::call(int index, Args&&... args)
{
    if (void* function = entry(index))
        reinterpret_cast<Fn>(function)(std::forward<Args>(args)...);
}

void NimbraProxy::createEngine(int appType, int roomType)
{
    call<void (*)(int, int)>(kCreateEngine, appType, roomType);
}

void NimbraProxy::destroyEngine()
{
    call<VoidFn>(kDestroyEngine);
}

void NimbraProxy::callNative(const std::string& method, const std::string& params, NimbraNativeReply reply)
{
    // Both texts are borrowed from the caller's strings for this call; the answer comes through
    // the reply function.
    call<void (*)(NimbraText, NimbraText, NimbraNativeReply)>(kCallNative, sdkText(method), sdkText(params), reply);
}

void NimbraProxy::initClassroom(const std::string& text)
{
    call<TextFn>(kInitClassroom, sdkText(text));
}

void NimbraProxy::startClassroom(const std::string& text)
{
    call<TextFn>(kStartClassroom, sdkText(text));
}

void NimbraProxy::exitClassroom()
{
    call<VoidFn>(kExitClassroom);
}

void NimbraProxy::sendSignalMsg(const std::string& text)
{
    call<TextFn>(kSendSignalMsg, sdkText(text));
}

void NimbraProxy::cameraCtrl(const std::string& text)
{
    call<TextFn>(kCameraCtrl, sdkText(text));
}

void NimbraProxy::micCtrl(const std::string& text)
{
    call<TextFn>(kMicCtrl, sdkText(text));
}

void NimbraProxy::speakerCtrl(const std::string& text)
{
    call<TextFn>(kSpeakerCtrl, sdkText(text));
}

void NimbraProxy::setFaceEngineMode(int mode)
{
    call<void (*)(int)>(kSetFaceEngineMode, mode);
}

void NimbraProxy::setHostAddress(const std::string& text)
{
    call<TextFn>(kSetHostAddress, sdkText(text));
}

void NimbraProxy::setAccessToken(const std::string& text)
{
    call<TextFn>(kSetAccessToken, sdkText(text));
}

void NimbraProxy::sendUserEvn(std::string& message)
{
    // Passes the std::string object itself and not its characters, so the library must share this
    // program's string layout and may change the message.
    call<void (*)(std::string&)>(kSendUserEnv, message);
}

// Writes one forwarding method per event. The log line, for example, becomes
// registerLogCallback(NimbraLogCallback cb), which calls entry kRegisterLog with cb.
#define NIMBRA_REGISTER(method, index, type)                                                                           \
    void NimbraProxy::method(type cb)                                                                                  \
    {                                                                                                                  \
        call<void (*)(type)>(index, cb);                                                                               \
    }

// Index and callback type must belong together on each line, since the compiler cannot check the
// type against the library.
NIMBRA_REGISTER(registerClassroomStateCallback, kRegisterClassroomState, NimbraTextCallback)
NIMBRA_REGISTER(registerCameraCtrlResponseCallback, kRegisterCameraCtrl, NimbraTextCallback)
NIMBRA_REGISTER(registerMicCtrlResponseCallback, kRegisterMicCtrl, NimbraTextCallback)
NIMBRA_REGISTER(registerSpeakerCtrlResponseCallback, kRegisterSpeakerCtrl, NimbraTextCallback)
NIMBRA_REGISTER(registerAppCmdCallback, kRegisterAppCmd, NimbraCmdCallback)
NIMBRA_REGISTER(registerSignalStateCallback, kRegisterSignalState, NimbraCmdCallback)
NIMBRA_REGISTER(registerSignalMsgCallback, kRegisterSignalMsg, NimbraCmdCallback)
NIMBRA_REGISTER(registerLogCallback, kRegisterLog, NimbraLogCallback)
NIMBRA_REGISTER(registerPreviewVideoDataCallback, kRegisterPreviewVideo, NimbraVideoCallback)
NIMBRA_REGISTER(registerRemoteVideoDataCallback, kRegisterRemoteVideo, NimbraVideoCallback)
NIMBRA_REGISTER(registerPreviewsPreProcessCallback, kRegisterPreProcess, NimbraPreProcessCallback)
NIMBRA_REGISTER(registerRemoteAudioDataCallback, kRegisterRemoteAudio, NimbraAudioCallback)
