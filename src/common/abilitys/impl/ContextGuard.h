/*
 * Scoped entry into a V8 context that may fail: a null context or a refused Enter leaves IsValid
 * false, and nothing is exited later.
 */
#pragma once

#include "include/cef_v8.h"

// Enters a context for its lifetime.
class ContextGuard
{
public:
    explicit ContextGuard(CefRefPtr<CefV8Context> context);
    ~ContextGuard();
    ContextGuard(const ContextGuard&) = delete;
    ContextGuard& operator=(const ContextGuard&) = delete;

    bool IsValid() const { return entered_; }

private:
    CefRefPtr<CefV8Context> context_;
    bool entered_ = false;
};
