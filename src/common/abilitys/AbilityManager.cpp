/*
 * Gives the page a native call function and offers each call to a list of abilities.
 * OnContextCreated hangs the functions on the page's NaBridge object, with this object as their
 * handler. Execute creates the abilities at the first call, then either stores a page callback or
 * asks the abilities in turn until one handles the call. Releasing a context stops the abilities
 * and empties the list.
 */
#include "AbilityManager.h"

#include "ArAbility.h"
#include "AvAbility.h"
#include "CallJsContext.h"
#include "EnvAbility.h"
#include "FileManagerAbility.h"
#include "NtpAbility.h"
#include "util/JsonUtil.h"
#include "util/RenderUtil.h"
#include "value_def.h"

#include "LocLog.h"

bool AbilityManager::Execute(const CefString& name, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments,
    CefRefPtr<CefV8Value>& retval, CefString&)
{
    if (arguments.size() < 2) {
        pelto::LocLog::Error("Execute");
        return false;
    }
    if (name.ToString() != FUNC_CORVEL_CALLNATIVE)
        return false;
    InitAbilitys();
    // A method that is not a string becomes an empty name.
    const CefString method = arguments[0]->IsString() ? arguments[0]->GetStringValue() : CefString();
    // A function as second argument only registers the page's callback, and no ability is asked.
    // The current context is stored with it, since a V8 function has to be called in a context.
    if (arguments[1]->IsFunction()) {
        CallJsContext::Instance()->SetContext(CefV8Context::GetCurrentContext());
        CallJsContext::Instance()->SetCallback(arguments[1]);
        return true;
    }
    const CefString params = arguments[1]->GetStringValue();
    // Only the logs get this masked text; the abilities receive the full params.
    const std::string shown = loggableParams(method.ToString(), params.ToString());
    pelto::LocLog::Info("Ability call : %s | %s", method.c_str(), shown.c_str());
    util::sc(method.ToString(), shown);
    for (const auto& ability : abilities_.observer_list_) {
        if (ability && ability->Handle(name, method, params, retval))
            return true;
    }
    return false;
}

void AbilityManager::OnContextCreated(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefV8Context> context)
{
    // NaBridge must already be on the global object; otherwise this context gets no native
    // functions.
    CefRefPtr<CefV8Value> naBridge = context ? context->GetGlobal()->GetValue("NaBridge") : nullptr;
    if (!naBridge || !naBridge->IsObject())
        return;
    CefRefPtr<CefV8Value> corvel = CefV8Value::CreateObject(nullptr, nullptr);
    naBridge->SetValue("Corvel", corvel, V8_PROPERTY_ATTRIBUTE_NONE);
    corvel->SetValue(
        FUNC_CORVEL_CALLNATIVE, CefV8Value::CreateFunction(FUNC_CORVEL_CALLNATIVE, this), V8_PROPERTY_ATTRIBUTE_NONE);
    corvel->SetValue(
        FUNC_MARNIX_CALLNATIVE, CefV8Value::CreateFunction(FUNC_MARNIX_CALLNATIVE, this), V8_PROPERTY_ATTRIBUTE_NONE);
}

void AbilityManager::OnContextReleased(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefV8Context>)
{
    // Abilities are told to stop while the list still holds its references to them.
    for (const auto& ability : abilities_.observer_list_) {
        if (ability)
            ability->OnBeforeRelease();
    }
    abilities_.Clear();
}

void AbilityManager::InitAbilitys()
{
    if (abilities_created_)
        return;
    abilities_created_ = true;
    // Offered every call in this order; the last takes whatever reaches it.
    const CefRefPtr<ability::IAbility> created[]
        = { new EnvAbility, new NtpAbility, new FileManagerAbility, new ArAbility, new AvAbility };
    for (const CefRefPtr<ability::IAbility>& ability : created) {
        abilities_.AddObserver(ability);
        ability->OnAfterCreated();
    }
    pelto::LocLog::Info("Abilities created : %d", static_cast<int>(abilities_.observer_list_.size()));
}

// The params of SET_ACCESS_TOKEN are replaced as a whole; those of other methods go through
// MaskSecrets.
std::string AbilityManager::loggableParams(const std::string& method, const std::string& params)
{
    return method == SET_ACCESS_TOKEN ? "***" : util::json::MaskSecrets(params);
}
