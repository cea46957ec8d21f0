#pragma once

#include "AbilityBase.h"

// The page's direct line to the real-time SDK: every call that reaches it goes to the SDK's callNative. Its
// start subscribes the page to the SDK's events; its stop leaves the room and destroys the engine.
class AvAbility : public AbilityBase
{
public:
    bool Handle(const CefString& name, const CefString& method, const CefString& params,
        CefRefPtr<CefV8Value>& retval) override;
    std::vector<std::string> Methods() override { return MethodNames(); }
    // The SDK's 19 method names, as "getFunctionList" answers them.
    static const std::vector<std::string>& MethodNames();

protected:
    void OnInit() override;
    void OnUninit() override;
};
