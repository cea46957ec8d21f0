#pragma once

#include "include/cef_browser.h"
#include "include/cef_dom.h"
#include "include/cef_frame.h"
#include "include/cef_load_handler.h"
#include "include/cef_process_message.h"
#include "include/cef_request.h"
#include "include/cef_v8.h"
#include "include/cef_values.h"

// The renderer process's callbacks. Every one runs on the renderer thread.
class CefRenderProcessHandler : public virtual CefBaseRefCounted
{
public:
    typedef cef_navigation_type_t NavigationType;

    // Once, before any browser exists, with the list the browser process sent first.
    virtual void OnRenderThreadCreated(CefRefPtr<CefListValue> extra_info) { }
    virtual void OnWebKitInitialized() { }
    virtual void OnBrowserCreated(CefRefPtr<CefBrowser> browser) { }
    virtual void OnBrowserDestroyed(CefRefPtr<CefBrowser> browser) { }
    virtual CefRefPtr<CefLoadHandler> GetLoadHandler() { return nullptr; }
    // True cancels the navigation.
    virtual bool OnBeforeNavigation(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
        CefRefPtr<CefRequest> request, NavigationType navigation_type, bool is_redirect)
    {
        return false;
    }
    // A frame's new context, before any script of its document runs.
    virtual void OnContextCreated(
        CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefV8Context> context)
    { }
    virtual void OnContextReleased(
        CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefV8Context> context)
    { }
    virtual void OnUncaughtException(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
        CefRefPtr<CefV8Context> context, CefRefPtr<CefV8Exception> exception, CefRefPtr<CefV8StackTrace> stackTrace)
    { }
    virtual void OnFocusedNodeChanged(
        CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefDOMNode> node)
    { }
    // True when the message was handled.
    virtual bool OnProcessMessageReceived(
        CefRefPtr<CefBrowser> browser, CefProcessId source_process, CefRefPtr<CefProcessMessage> message)
    {
        return false;
    }
};
