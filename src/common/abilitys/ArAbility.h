#pragma once

#include "AbilityBase.h"

#include <string>

// "arEngineCtrl": the page switches the face engine's features; the engine answers through "arEngineEvent".
class ArAbility : public AbilityBase
{
public:
    bool Handle(const CefString& name, const CefString& method, const CefString& params,
        CefRefPtr<CefV8Value>& retval) override;
    const char* Name() override { return "ar"; }
    std::vector<std::string> Methods() override;

    // A sticker the engine may open: "" (none) or a file below one of the download folders.
    static bool IsAllowedSticker(const std::string& path);

protected:
    void OnInit() override;
    void OnUninit() override;
};
