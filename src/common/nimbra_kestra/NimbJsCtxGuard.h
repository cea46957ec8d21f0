#pragma once

#include "include/cef_v8.h"

// Enters the registered page's context for the guard's scope, when there is one, and leaves only what it entered.
class NimbJsCtxGuard
{
public:
    NimbJsCtxGuard();
    ~NimbJsCtxGuard();
    NimbJsCtxGuard(const NimbJsCtxGuard&) = delete;
    NimbJsCtxGuard& operator=(const NimbJsCtxGuard&) = delete;

    // The registered context is there, still valid and was entered.
    bool IsValid() const;

private:
    CefRefPtr<CefV8Context> entered_;
};
