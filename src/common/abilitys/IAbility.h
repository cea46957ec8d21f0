#pragma once

#include "IAbilityHandler.h"

#include "include/cef_base.h"

#include <string>
#include <vector>

namespace ability {

// One page ability behind NaBridge.Corvel.callNative, owned by a frame's AbilityManager.
class IAbility : public IAbilityHandler, public virtual CefBaseRefCounted
{
public:
    virtual const char* Name() = 0; // informational; may be null
    virtual std::vector<std::string> Methods() = 0; // the methods whose first arrival starts the ability
    virtual void OnAfterCreated() = 0;
    virtual void OnBeforeRelease() = 0;
    ~IAbility() override = default;
};

} // namespace ability
