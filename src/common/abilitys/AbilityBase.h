#pragma once

#include "IAbility.h"

// The common part of the abilities: started by the first call of one of its methods, stopped once when the page's
// context goes.
class AbilityBase : public ability::IAbility
{
public:
    const char* Name() override { return nullptr; }
    std::vector<std::string> Methods() override { return {}; }
    void OnAfterCreated() override { }
    void OnBeforeRelease() override;

    bool Match(const std::string& method);
    void InitAbility(const std::string& method);

protected:
    AbilityBase() = default;
    virtual void OnInit() { }
    virtual void OnUninit() { }

private:
    std::string label();

    bool initialised_ = false;

    IMPLEMENT_REFCOUNTING(AbilityBase);
};
