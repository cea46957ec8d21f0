#pragma once

#include "include/cef_v8.h"

// The page function that receives the abilities' results, with its context. Renderer thread only.
class CallJsContext
{
public:
    static CallJsContext* Instance();
    void SetContext(CefRefPtr<CefV8Context> context) { context_ = context; }
    void SetCallback(CefRefPtr<CefV8Value> callback) { callback_ = callback; }
    CefRefPtr<CefV8Context> context() const { return context_; }
    CefRefPtr<CefV8Value> callback() const { return callback_; }

private:
    CallJsContext() = default;
    CefRefPtr<CefV8Context> context_;
    CefRefPtr<CefV8Value> callback_;
};
