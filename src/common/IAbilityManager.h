#pragma once

#include "include/cef_browser.h"
#include "include/cef_frame.h"
#include "include/cef_v8.h"

namespace ability {

// A frame's manager of page abilities: serves NaBridge.Corvel. Created per frame through BridgeFactories.
class IAbilityManager : public virtual CefV8Handler
{
public:
    virtual void OnContextCreated(
        CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefV8Context> context)
        = 0;
    virtual void OnContextReleased(
        CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefV8Context> context)
        = 0;
};

} // namespace ability
