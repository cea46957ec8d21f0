#pragma once

#include "include/cef_browser.h"
#include "include/cef_frame.h"
#include "include/cef_v8.h"

// The handler of NaBridge.Quenta as the bridge sees it. Its implementation (the AI-course classroom) lives in a
// library above the bridge; the program's entry installs the factory (BridgeFactories).
class IQuentaHandler
{
public:
    virtual ~IQuentaHandler() = default;
    // True ends the bridge's dispatch; false hands the name on.
    virtual bool Execute(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
        CefRefPtr<CefV8Value>& retval, CefString& exception)
        = 0;
    virtual void OnContextReleased(
        CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefV8Context> context)
        = 0;
};
