#pragma once

#include <functional>

#include "include/cef_app.h"

// What each inside of the engine layer gives the shared code: its renderer thread and the posting of tasks to it.
bool cefOnRendererThread();
// Thread-safe; false when no renderer runs. Tasks posted from one thread run in posting order.
bool cefPostToRenderer(std::function<void()> task, int64 delayMs);
// The same below the engine's own work (CefPostIdleTask).
bool cefPostIdleToRenderer(std::function<void()> task);

// The start every process type shares: the command line (also the global one), the application's command-line and
// scheme callbacks. Null when there is no "--type" (the browser process).
CefRefPtr<CefCommandLine> cefBeginProcess(const CefMainArgs& args, CefRefPtr<CefApp> application);
