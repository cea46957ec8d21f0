/*
 * Enters the page's context on construction and remembers it only on success, so the destructor's
 * Exit() matches one Enter().
 */
#include "NimbJsCtxGuard.h"

#include "NimbraKestra.h"

NimbJsCtxGuard::NimbJsCtxGuard()
{
    CefRefPtr<CefV8Context> context = NimbraKestra::jsBridgeCallBack.context;
    if (context && context->IsValid() && context->Enter())
        entered_ = context;
}

NimbJsCtxGuard::~NimbJsCtxGuard()
{
    if (entered_)
        entered_->Exit();
}

bool NimbJsCtxGuard::IsValid() const
{
    return entered_ && entered_->IsValid();
}
