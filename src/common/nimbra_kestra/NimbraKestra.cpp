/*
 * Takes the SDK engine through its life: creation, room entry, leaving and destruction, and
 * carries classroom states back to the page. enterRoom queues initCore and then the room's
 * configuration on one loop, so the engine exists before it is configured. Results arrive later in
 * onClassroomStateCallback, which moves to the renderer thread and answers the page through
 * runJsCallBack. s_initCore tells whether there is an engine to destroy; the exit state and the
 * time limit in leaveRoom compete for it, and claimDestroy lets one of them win.
 */
#include "NimbraKestra.h"

#include "EventLoop.h"
#include "NimbJsCtxGuard.h"
#include "NimbraProxy.h"
#include "Util.h"
#include "util/Config.h"
#include "util/JsonUtil.h"
#include "util/RenderUtil.h"

#include "include/cef_task.h"
#include "include/wrapper/cef_closure_task.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

JsBridgeCallback NimbraKestra::jsBridgeCallBack;

namespace {

// True from the engine's creation (with its callbacks) until it is destroyed.
std::atomic<bool> s_initCore { false };
// With these defaults leaving waits about two seconds (200 x 10 ms). Both are atomic because
// setExitWait may run on another thread than the loop that reads them.
std::atomic<int> s_exitWaitTries { 200 };
std::atomic<int> s_exitWaitIntervalMs { 10 };
// A destroy in progress, so that leaving ends only after it has finished. Never held across the SDK's call: the
// SDK may report its exit state from inside destroyEngine, and that state destroys the engine too.
std::mutex s_destroyMutex;
std::condition_variable s_destroyEnded;
// Guarded by s_destroyMutex; s_destroyEnded is notified after it turns false.
bool s_destroying = false;

// True for the one caller that finds the engine created; it must call destroyClaimed next.
bool claimDestroy()
{
    // The lock joins clearing s_initCore and setting s_destroying into one step. Otherwise
    // leaveRoom could see the engine as gone and no destroy in progress, and return while the
    // other thread is still about to destroy it.
    std::lock_guard<std::mutex> lock(s_destroyMutex);
    if (!s_initCore.exchange(false))
        return false;
    s_destroying = true;
    return true;
}

void destroyClaimed()
{
    NimbraProxy::getInstance()->destroyEngine();
    {
        // The flag changes under the mutex, so a waiter between its check and its sleep can't miss
        // the notification.
        std::lock_guard<std::mutex> lock(s_destroyMutex);
        s_destroying = false;
    }
    s_destroyEnded.notify_all();
}

// Created once on first use, even under two first posts at the same moment; kept to the end of the process.
pelto::EventLoop* nimbLoop()
{
    static pelto::EventLoop* const loop = new pelto::EventLoop("nimbra_loop", 1);
    return loop;
}

pelto::EventLoop* downloadLoop()
{
    static pelto::EventLoop* const loop = new pelto::EventLoop("nimbra_download_loop", 1);
    return loop;
}

void post(pelto::EventLoop* loop, std::function<void()> task, int delayMs)
{
    // The delay must not be negative: the cast below would turn it into an enormous unsigned wait.
    if (delayMs == 0)
        loop->Post(std::move(task), pelto::PARALLEL);
    else
        loop->PostDelay(std::move(task), static_cast<unsigned long long>(delayMs));
}

std::string text(NimbraText t)
{
    // A null text becomes an empty string, which matches no classroom state.
    return t ? reinterpret_cast<const char*>(t) : std::string();
}

// A state's handling on the renderer thread.
enum class StateAction { None, EnterFailed, StartClassroom, EnterSucceeded };

// Compares the whole text, so a progress state such as BZ_CLASSROOM_STATE_JOINROOM_START matches
// nothing and yields None.
StateAction actionOf(const std::string& state)
{
    using K = NimbraKestra;
    static const char* const failures[]
        = { K::NIMBRA_CLASSROOM_STATE_JOINROOM_REQ_ERROR, K::NIMBRA_CLASSROOM_STATE_SIGNAL_IPLIST_NULL,
              K::NIMBRA_BZ_CLASSROOM_STATE_JOINROOM_CORE_INIT_FAIL, K::NIMBRA_BZ_CLASSROOM_STATE_SIGNAL_INIT_FAIL,
              K::NIMBRA_BZ_CLASSROOM_STATE_SIGNAL_ERROR, K::NIMBRA_BZ_CLASSROOM_STATE_SIGNAL_CONNECT_CLOSE,
              K::NIMBRA_CLASSROOM_STATE_ENTER_ROOM_FAIL, K::NIMBRA_CLASSROOM_STATE_ENTER_ROOM_FAIL_OPT };
    for (const char* failure : failures) {
        if (state == failure)
            return StateAction::EnterFailed;
    }
    if (state == K::NIMBRA_CLASSROOM_STATE_JOINROOM_SUCCESS)
        return StateAction::StartClassroom;
    if (state == K::NIMBRA_CLASSROOM_STATE_ENTER_ROOM_SUCCESS)
        return StateAction::EnterSucceeded;
    return StateAction::None;
}

// "role": an integer, or a text read as a decimal number; anything else keeps 2.
int roleOf(CefRefPtr<CefDictionaryValue> info)
{
    if (!info->HasKey("role"))
        return 2;
    switch (info->GetType("role")) {
    case VTYPE_INT:
        return info->GetInt("role");
    case VTYPE_STRING:
        // A text without a leading number gives 0, not 2: "3" gives 3, "5x" gives 5 and "abc"
        // gives 0.
        return std::atoi(info->GetString("role").ToString().c_str());
    default:
        return 2;
    }
}

} // namespace

// ---- Registry ----

void NimbraKestra::setJsBridgeCallback(const std::string& method, int action, CefRefPtr<CefV8Value> function)
{
    // ("aiCourse/zov", 1) is filed as "aiCourse/zov/action_1", the key RunEnterClassRoomCallBack
    // looks up; runJsCallBack must build keys in the same way.
    jsBridgeCallBack.actionCallbacks[method + "/action_" + std::to_string(action)] = function;
    pelto::Util::log("setJsBridgeCallback: %s %d", method.c_str(), action);
}

void NimbraKestra::resetJsBridgeCallback()
{
    jsBridgeCallBack.context = nullptr;
    jsBridgeCallBack.nativeCallback = nullptr;
    jsBridgeCallBack.videoCallback = nullptr;
    jsBridgeCallBack.audioCallback = nullptr;
    jsBridgeCallBack.actionCallbacks.clear();
    jsBridgeCallBack.firstVideoFrames.clear();
    jsBridgeCallBack.firstAudioFrames.clear();
}

int NimbraKestra::runJsCallBack(const std::string& name, int action, const CefV8ValueList& arguments)
{
    const char* n = name.c_str();
    pelto::Util::log("runJsCallBack: %s %d begin", n, action);
    CefRefPtr<CefV8Value> function;
    // The event function is one for the whole page, so here the action appears in the log only and
    // does not choose the function.
    if (name == "NativeCallBack") {
        function = jsBridgeCallBack.nativeCallback;
        if (!function || !function->IsFunction()) {
            pelto::Util::log("runJsCallBack: %s %d failed callback function null or type error", n, action);
            return -3;
        }
    } else {
        const auto found = jsBridgeCallBack.actionCallbacks.find(name + "/action_" + std::to_string(action));
        if (found == jsBridgeCallBack.actionCallbacks.end()) {
            pelto::Util::log("runJsCallBack: %s %d failed callback function can't find", n, action);
            return -1;
        }
        function = found->second;
        if (!function || !function->IsFunction()) {
            pelto::Util::log("runJsCallBack: %s %d failed callback function null or type error", n, action);
            return -2;
        }
    }
    // A null object makes the global object of the entered context the function's "this", which is
    // why callers need the guard. The result is not examined: 0 means the function was called, not
    // that it ended without an exception.
    function->ExecuteFunction(nullptr, arguments);
    pelto::Util::log("runJsCallBack: %s %d end", n, action);
    return 0;
}

void NimbraKestra::RunEnterClassRoomCallBack(bool entered)
{
    // Must come before CreateBool and the call, as both work in the entered context. Without a
    // usable context the answer is dropped.
    NimbJsCtxGuard guard;
    if (guard.IsValid())
        runJsCallBack("aiCourse/zov", 1, { CefV8Value::CreateBool(entered) });
}

// ---- Loops ----

void NimbraKestra::PostNimbLoop(std::function<void()> task, int delayMs)
{
    post(nimbLoop(), std::move(task), delayMs);
}

void NimbraKestra::PostDownloadLoop(std::function<void()> task, int delayMs)
{
    post(downloadLoop(), std::move(task), delayMs);
}

// ---- Room ----

int NimbraKestra::initCore(int appType, int roomType)
{
    // Returns before the engine exists; callers that need it must queue their own work after this
    // task, as enterRoom does.
    PostNimbLoop([appType, roomType] {
        NimbraProxy* sdk = NimbraProxy::getInstance();
        sdk->createEngine(appType, roomType);
        sdk->registerClassroomStateCallback(onClassroomStateCallback);
        sdk->registerCameraCtrlResponseCallback(onCameraCtrlResponseCallback);
        sdk->registerMicCtrlResponseCallback(onMicCtrlResponseCallback);
        sdk->registerSpeakerCtrlResponseCallback(onSpeakerCtrlResponseCallback);
        sdk->registerAppCmdCallback(onAppCmdCallback);
        sdk->registerSignalStateCallback(onSignalStateCallback);
        sdk->registerSignalMsgCallback(onSignalMsgCallback);
        sdk->registerRemoteVideoDataCallback(onRemoteVideoDataCallback);
        sdk->registerPreviewVideoDataCallback(onPreviewVideoDataCallback);
        sdk->registerPreviewsPreProcessCallback(onPreviewsPreProcessCallback);
        sdk->registerRemoteAudioDataCallback(onRemoteAudioDataCallback);
        sdk->registerLogCallback(onLogCallback);
        sdk->setFaceEngineMode(0);
        // Set only after the callbacks are registered. From here on a destroy can be claimed;
        // before this, destoryCore finds nothing to do.
        s_initCore = true;
        resetAudioCaches();
    });
    return 0;
}

std::string NimbraKestra::buildHostConfig(CefRefPtr<CefDictionaryValue> info, bool forAnalytics)
{
    using util::json::GetDictValue;
    const std::string userId = std::to_string(GetDictValue<int>(info, "userId", 0));
    // The presence of the key decides, not its value: an empty "host" still wins over
    // "veskoDomain".
    const CefString host = info->HasKey("host") ? GetDictValue<CefString>(info, "host", CefString())
                                                : GetDictValue<CefString>(info, "veskoDomain", CefString());
    const bool testEnv = util::IsZovTestEnv();

    CefRefPtr<CefDictionaryValue> config = CefDictionaryValue::Create();
    config->SetString("apn", "BRENZO");
    config->SetString("app", "student-macos");
    config->SetString("os", "macos");
    config->SetString("appid", GetDictValue<CefString>(info, "appId", CefString()));
    config->SetString("tobrinHost", GetDictValue<CefString>(info, "tobrinHost", CefString()));
    config->SetString("host", host);
    config->SetInt("role", roleOf(info));
    config->SetString("roomId", GetDictValue<CefString>(info, "roomId", CefString()));
    config->SetString("userId", userId);
    config->SetString("userName", userId);
    config->SetString("userAgent", util::GetBrowserUA());
    config->SetString("vn", util::getVersion());
    config->SetString("deviceId", pelto::Util::getMACAddr());
    config->SetString("clientId", GetDictValue<CefString>(info, "clientId", CefString()));
    config->SetInt("secret", 0);
    config->SetString("zov_appid", forAnalytics ? "" : (testEnv ? LUMO_KB_TEST_APP_ID : LUMO_KB_ONLINE_APP_ID));
    // Outside the test environment these two keys are left out altogether rather than set to a
    // default.
    if (testEnv) {
        config->SetInt("zov_line", 1);
        config->SetInt("zov_env", 3);
    }
    config->SetInt("workmode", 4);
    return util::json::DictToString(config);
}

int NimbraKestra::enterRoom(const std::string& info)
{
    CefRefPtr<CefValue> value = CefParseJSON(info, JSON_PARSER_ALLOW_TRAILING_COMMAS);
    // Unusable input is turned down before anything is queued, so a negative result means no
    // engine was created for this call.
    if (!util::json::IsValid(value))
        return -2;
    if (value->GetType() != VTYPE_DICTIONARY)
        return -3;
    CefRefPtr<CefDictionaryValue> room = value->GetDictionary();
    initCore(util::json::GetDictValue<int>(room, "appType", 2), util::json::GetDictValue<int>(room, "roomType", 1));
    // Built on the caller's thread and captured as plain text, so the queued task never touches
    // the CEF dictionary from the loop.
    const std::string config = buildHostConfig(room, false);
    util::sc(kEventId, buildHostConfig(room, true));
    // Queued behind initCore's task, so the engine is there. Address and token are set before
    // initClassroom, and the token is the page's whole JSON text. Whether the entry succeeds is
    // reported through the state callback, not by the 0 returned here.
    PostNimbLoop([info, config] {
        NimbraProxy* sdk = NimbraProxy::getInstance();
        sdk->setHostAddress(config);
        sdk->setAccessToken(info);
        sdk->initClassroom("");
    });
    return 0;
}

int NimbraKestra::leaveRoom()
{
    PostNimbLoop([] {
        NimbraProxy::getInstance()->exitClassroom();
        const int tries = s_exitWaitTries;
        const auto interval = std::chrono::milliseconds(s_exitWaitIntervalMs.load());
        // Polls until the exit state, arriving on another thread, has cleared s_initCore. If that
        // takes 30 ms, the wait ends after about three or four sleeps. The loop is blocked
        // meanwhile, so an initCore queued after leaving can't run before the old engine is gone.
        // Without an engine the wait ends at once.
        for (int i = 0; i < tries && s_initCore; ++i)
            std::this_thread::sleep_for(interval);
        // Succeeds only when the time ran out with the engine still there; the claim settles a tie
        // with an exit state arriving at this moment.
        if (claimDestroy()) {
            util::sc(kEventId, "core exit release now");
            destroyClaimed();
            return;
        }
        std::unique_lock<std::mutex> lock(s_destroyMutex);
        // Another thread won the claim and may still be inside destroyEngine. The predicate also
        // covers a destroy that has already ended, or none at all, and then returns immediately.
        s_destroyEnded.wait(lock, [] { return !s_destroying; });
    });
    return 0;
}

void NimbraKestra::destoryCore()
{
    // The exit state and leaving's own time limit may both get here: only the one that finds the engine destroys.
    if (claimDestroy())
        destroyClaimed();
}

bool NimbraKestra::isCoreInitialised()
{
    return s_initCore;
}

void NimbraKestra::setExitWait(int tries, int intervalMs)
{
    // leaveRoom's task reads both values once before it starts waiting, so a change affects the
    // next leaving, not one already in its wait.
    s_exitWaitTries = tries;
    s_exitWaitIntervalMs = intervalMs;
}

// ---- Shared by the callbacks ----

signed char* int8_t_copy(NimbraText t)
{
    if (!t)
        return nullptr;
    // Counts the terminator too: "abc" takes 4 bytes.
    const size_t size = std::strlen(reinterpret_cast<const char*>(t)) + 1;
    signed char* copy = new signed char[size];
    std::memcpy(copy, t, size);
    return copy;
}

bool PostToRenderer(std::function<void()> task)
{
    return CefPostTask(TID_RENDERER, base::Closure(std::move(task)));
}

void onClassroomStateCallback(NimbraText state)
{
    const std::string s = text(state);
    util::sc(NimbraKestra::kEventId, "onClassroomStateCallback: " + s);
    // Handled on the calling thread, before the move to the renderer, so releasing the engine
    // doesn't depend on a running renderer and leaveRoom's wait can end early.
    if (s == NimbraKestra::NIMBRA_CLASSROOM_STATE_EXITROOM_SUCCESS) {
        NimbraKestra::destoryCore();
        return;
    }
    if (!CefCurrentlyOn(TID_RENDERER)) {
        // std::function needs copyable captures, hence a shared_ptr; the array deleter matches the
        // new[] in int8_t_copy. The text is freed with the task, even if that never runs. The
        // posted call enters this same function again and then passes the thread check.
        std::shared_ptr<signed char> copy(int8_t_copy(state), std::default_delete<signed char[]>());
        PostToRenderer([copy] { onClassroomStateCallback(copy.get()); });
        return;
    }
    switch (actionOf(s)) {
    case StateAction::EnterFailed:
        NimbraKestra::RunEnterClassRoomCallBack(false);
        break;
    // The page hears nothing yet: it gets true only with ENTER_ROOM_SUCCESS.
    case StateAction::StartClassroom:
        util::sc(NimbraKestra::kEventId, "NimbApi() startClassroom()");
        NimbraProxy::getInstance()->startClassroom("");
        break;
    case StateAction::EnterSucceeded:
        NimbraKestra::RunEnterClassRoomCallBack(true);
        break;
    case StateAction::None:
        break;
    }
}
