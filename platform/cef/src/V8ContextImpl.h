/*
 * Declares the context handle, which refers to its state weakly and so never keeps a context
 * alive.
 */
#pragma once

#include <memory>

#include "include/cef_v8.h"

namespace cefhost {

class ContextState;

// Handle of a script context; one per context, so references compare by identity. Outlives the context.
class V8ContextImpl : public CefV8Context
{
public:
    explicit V8ContextImpl(const std::shared_ptr<ContextState>& state);

    // Null once the context has ended; a caller keeps the result for as long as it uses the
    // engine.
    std::shared_ptr<ContextState> state() const { return state_.lock(); }

    bool IsValid() override { return !state_.expired(); }
    CefRefPtr<CefBrowser> GetBrowser() override;
    CefRefPtr<CefFrame> GetFrame() override;
    CefRefPtr<CefV8Value> GetGlobal() override;
    bool Enter() override;
    bool Exit() override;
    bool IsSame(CefRefPtr<CefV8Context> that) override;
    bool Eval(const CefString& code, const CefString& script_url, int start_line, CefRefPtr<CefV8Value>& retval,
        CefRefPtr<CefV8Exception>& exception) override;

private:
    std::weak_ptr<ContextState> state_;
    // Copied from the state, so IsSame needs no live context.
    uint64_t serial_;
    // Enter calls not yet matched by an Exit.
    int entered_ = 0;
    IMPLEMENT_REFCOUNTING(V8ContextImpl);
};

} // namespace cefhost
