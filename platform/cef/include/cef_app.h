#pragma once

#include "include/cef_base.h"
#include "include/cef_command_line.h"
#include "include/cef_render_process_handler.h"
#include "include/cef_scheme.h"

class CefResourceBundleHandler : public virtual CefBaseRefCounted
{
};
class CefBrowserProcessHandler : public virtual CefBaseRefCounted
{
};

// The application object of a process built on the engine.
class CefApp : public virtual CefBaseRefCounted
{
public:
    virtual void OnBeforeCommandLineProcessing(const CefString& process_type, CefRefPtr<CefCommandLine> command_line) {
    }
    virtual void OnRegisterCustomSchemes(CefRawPtr<CefSchemeRegistrar> registrar) { }
    virtual CefRefPtr<CefResourceBundleHandler> GetResourceBundleHandler() { return nullptr; }
    virtual CefRefPtr<CefBrowserProcessHandler> GetBrowserProcessHandler() { return nullptr; }
    virtual CefRefPtr<CefRenderProcessHandler> GetRenderProcessHandler() { return nullptr; }
};

// Runs a sub-process to its end: a renderer ("--type=renderer") runs its page host and returns its exit code; other
// sub-process types return 0 at once; without "--type" (the browser process) it returns -1 immediately. Inside a
// WebKit web process (the renderer code as its extension) a renderer returns -1 at once too: the process's own
// loop runs it, so the caller returns without ending the process.
int CefExecuteProcess(const CefMainArgs& args, CefRefPtr<CefApp> application, void* windows_sandbox_info);
