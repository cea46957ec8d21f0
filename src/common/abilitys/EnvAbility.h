#pragma once

#include "AbilityBase.h"

// "getNativeEnv": the client and its machine, answered to the page at once.
class EnvAbility : public AbilityBase
{
public:
    bool Handle(const CefString& name, const CefString& method, const CefString& params,
        CefRefPtr<CefV8Value>& retval) override;
    const char* Name() override { return "util"; }
    std::vector<std::string> Methods() override;

    // major.minor.patch as major * 2^24 + minor * 2^16 + patch * 2^8, in 64 bits, keeping the low 32 bits.
    static int VersionCode(const std::string& version);
};
