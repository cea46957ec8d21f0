/*
 * Defines the state shared across the renderer, with helpers that number requests, move work
 * between threads and hand out locks by key.
 */
#include "RendererGlobals.h"

#include "include/wrapper/cef_closure_task.h"

#include "EventLoop.h"

std::map<CallbackKey, CallbackEntry> callback_map_;
std::map<std::string, CallbackEntry> g_jsCallbackMap;
int g_coreId = 0;
bool s_is1V1room = false;
std::map<int, OrvaleCallback> g_mapCoreId2Callback;
CefRefPtr<CefFrame> g_dwcframe;
CefRefPtr<CefFrame> g_dwcframe_bz;
LMJsCallback m_lmJsCallBack;

namespace {
int g_nextMsgId = 0;
}

int genMsgId()
{
    return g_nextMsgId++;
}

void runOnUI(std::function<void()> task)
{
    if (CefCurrentlyOn(TID_RENDERER))
        task();
    else
        CefPostTask(TID_RENDERER, base::Closure(std::move(task)));
}

bool runOnTransferPool(std::function<void()> task)
{
    try {
        // If the constructor throws, the static stays uninitialised and the next call tries to
        // make the pool again.
        static pelto::EventLoop* const pool = new pelto::EventLoop("pageTransfers", 8); // lives as long as the process
        pool->Post(std::move(task), pelto::PARALLEL);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// The guard covers only the lookup; the caller locks the returned mutex itself. Entries are never
// removed, so a key keeps the same mutex.
std::shared_ptr<std::mutex> serialMutex(const std::string& key)
{
    static std::mutex guard;
    static std::map<std::string, std::shared_ptr<std::mutex>> mutexes;
    std::lock_guard<std::mutex> lock(guard);
    std::shared_ptr<std::mutex>& m = mutexes[key];
    if (!m)
        m = std::make_shared<std::mutex>();
    return m;
}
