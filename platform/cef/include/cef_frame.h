#pragma once

#include "include/cef_base.h"

class CefBrowser;
class CefV8Context;

// One frame of a browser: the main frame or an iframe. Used on the renderer thread; a reference may be released
// on any thread, and outlives the frame itself (then IsValid() is false).
class CefFrame : public virtual CefBaseRefCounted
{
public:
    virtual bool IsValid() = 0;
    virtual void LoadURL(const CefString& url) = 0;
    virtual void ExecuteJavaScript(const CefString& code, const CefString& script_url, int start_line) = 0;
    virtual bool IsMain() = 0;
    virtual bool IsFocused() = 0;
    virtual CefString GetName() = 0;
    virtual int64 GetIdentifier() = 0;
    virtual CefRefPtr<CefFrame> GetParent() = 0;
    virtual CefString GetURL() = 0;
    virtual CefRefPtr<CefBrowser> GetBrowser() = 0;
    // The frame's current context, or an empty reference when it has none.
    virtual CefRefPtr<CefV8Context> GetV8Context() = 0;
    virtual bool IsSame(CefRefPtr<CefFrame> that) = 0;
};
