#pragma once

#include "AbilityBase.h"

// The time ability's place in the list: it takes no call.
class NtpAbility : public AbilityBase
{
public:
    bool Handle(const CefString&, const CefString&, const CefString&, CefRefPtr<CefV8Value>&) override { return false; }
};
