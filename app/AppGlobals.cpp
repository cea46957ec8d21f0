/*
 * Defines the process-wide flags and settings with their start values; the atomic ones can be read
 * and written across threads without a lock.
 */
#include "AppGlobals.h"

std::thread::id g_mainThreadId;
browla::IInterfaceCallback* g_cefInterfaceCallbackImpl = nullptr;
std::atomic<bool> g_exitForClearCache{false};
std::atomic<bool> g_IsAppWillBeForceTerminated{false};
std::atomic<bool> g_enableQMLEffects{true};
std::atomic<browla::SliceCheckConfig> g_enableSliceCheck{browla::SliceCheckConfig{false, 10000}};
std::atomic<int> g_sliceCheckDeviceTimeout{8000};

bool Util_SupportQMLEffects()
{
    return g_enableQMLEffects.load();
}
