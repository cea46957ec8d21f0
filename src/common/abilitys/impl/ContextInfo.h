#pragma once

#include "include/cef_v8.h"

// The page function that receives the abilities' answers and the context it was registered in. Only replaced,
// never cleared; renderer thread only.
struct ContextInfo
{
    CefRefPtr<CefV8Context> context;
    CefRefPtr<CefV8Value> callback;

    bool IsValid() const { return context && callback && context->IsValid() && callback->IsValid(); }
};
