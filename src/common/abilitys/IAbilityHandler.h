#pragma once

#include "include/cef_v8.h"

namespace ability {

// Takes one call of NaBridge.Corvel.callNative.
class IAbilityHandler
{
public:
    // name: the page function ("callNative"); true when the call was taken. retval stays as it is.
    virtual bool Handle(
        const CefString& name, const CefString& method, const CefString& params, CefRefPtr<CefV8Value>& retval)
        = 0;

protected:
    virtual ~IAbilityHandler() = default;
};

} // namespace ability
