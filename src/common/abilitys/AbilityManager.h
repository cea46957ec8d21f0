#pragma once

#include "IAbility.h"
#include "IAbilityManager.h"

#include "SharedObserverList.h"

// A frame's page abilities behind NaBridge.Corvel: created at the first call with two arguments, offered each
// call in their order, stopped when the page's context goes. A manager serves one context.
class AbilityManager : public ability::IAbilityManager
{
public:
    AbilityManager() = default;

    bool Execute(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
        CefRefPtr<CefV8Value>& retval, CefString& exception) override;
    void OnContextCreated(
        CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefV8Context> context) override;
    void OnContextReleased(
        CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefV8Context> context) override;

    // The parameter text as logs and analytics may carry it: nothing of "setAccessToken", and no member whose
    // name holds "token" or "auth".
    static std::string loggableParams(const std::string& method, const std::string& params);

private:
    void InitAbilitys();

    SharedObserverList<CefRefPtr<ability::IAbility>> abilities_;
    bool abilities_created_ = false;

    IMPLEMENT_REFCOUNTING(AbilityManager);
};
