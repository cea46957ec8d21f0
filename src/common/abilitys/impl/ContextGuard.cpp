/*
 * Exits in the destructor only a context that the constructor really entered.
 */
#include "ContextGuard.h"

ContextGuard::ContextGuard(CefRefPtr<CefV8Context> context)
    : context_(context)
    , entered_(context && context->Enter())
{ }

ContextGuard::~ContextGuard()
{
    if (entered_)
        context_->Exit();
}
