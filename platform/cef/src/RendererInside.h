#pragma once

#include <cstddef>
#include <functional>

#include "include/cef_app.h"

// What each inside of the engine layer gives the shared code: its renderer thread and the posting of tasks to it.
bool cefOnRendererThread();
// Thread-safe; false when no renderer runs. Tasks posted from one thread run in posting order.
bool cefPostToRenderer(std::function<void()> task, int64 delayMs);
// The same below the engine's own work (CefPostIdleTask).
bool cefPostIdleToRenderer(std::function<void()> task);

// Bytes of ArrayBuffers made from native memory after which the engine's collector is made to run (or told to):
// a few frames' worth, so that a page handed frames keeps only a few dead ones.
constexpr size_t kCollectAfterArrayBufferBytes = 8 * 1024 * 1024;

// The start every process type shares: the command line (also the global one), the application's command-line and
// scheme callbacks. Null when there is no "--type" (the browser process).
CefRefPtr<CefCommandLine> cefBeginProcess(const CefMainArgs& args, CefRefPtr<CefApp> application);
