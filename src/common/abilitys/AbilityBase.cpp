/*
 * Starts an ability at the first call of a method it lists and stops it on release; initialised_
 * pairs each OnUninit with an earlier OnInit.
 */
#include "AbilityBase.h"

#include "LocLog.h"

bool AbilityBase::Match(const std::string& method)
{
    for (const std::string& m : Methods()) {
        if (m == method)
            return true;
    }
    return false;
}

void AbilityBase::InitAbility(const std::string& method)
{
    if (initialised_ || !Match(method))
        return;
    pelto::LocLog::Info("Ability start : %s", label().c_str());
    OnInit();
    initialised_ = true;
}

void AbilityBase::OnBeforeRelease()
{
    if (!initialised_)
        return;
    pelto::LocLog::Info("Ability stop : %s", label().c_str());
    OnUninit();
    initialised_ = false;
}

// Falls back to the first method when Name() is null, and to an empty text without methods.
std::string AbilityBase::label()
{
    if (const char* name = Name())
        return name;
    const std::vector<std::string> methods = Methods();
    return methods.empty() ? std::string() : methods.front();
}
