#pragma once
#include <browla/IInterfaceCallback.h>

#include <QtGlobal>

#include <atomic>
#include <thread>

class CInterfaceCallbackImpl;

// Process-wide flags of the main program. Flags written from framework threads are atomic whole values.
extern std::thread::id g_mainThreadId;
extern browla::IInterfaceCallback* g_cefInterfaceCallbackImpl;
extern std::atomic<bool> g_exitForClearCache;
extern std::atomic<bool> g_IsAppWillBeForceTerminated;
extern std::atomic<bool> g_enableQMLEffects;

// Settings of the silent device check, written by the application callback.
extern std::atomic<browla::SliceCheckConfig> g_enableSliceCheck;
extern std::atomic<int> g_sliceCheckDeviceTimeout;

bool Util_SupportQMLEffects();
