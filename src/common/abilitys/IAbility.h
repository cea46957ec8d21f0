#pragma once

#include "include/cef_base.h"
#include "include/cef_v8.h"

#include <string>
#include <vector>

namespace ability {

// One page ability behind NaBridge.Corvel.callNative.
class IAbility : public virtual CefBaseRefCounted
{
public:
    // True when the ability took the call.
    virtual bool Handle(
        const CefString& name, const CefString& method, const CefString& params, CefRefPtr<CefV8Value>& retval)
        = 0;
    virtual const char* Name() = 0;
    virtual std::vector<std::string> Methods() = 0;
    virtual void OnAfterCreated() = 0;
    virtual void OnBeforeRelease() = 0;
};

} // namespace ability
