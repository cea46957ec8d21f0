#pragma once

#include <vector>

#include "include/cef_base.h"

// Collects custom URL schemes during start-up; this engine loads only its built-in schemes.
class CefSchemeRegistrar
{
public:
    bool AddCustomScheme(const CefString& scheme_name, bool is_standard, bool is_local, bool is_display_isolated,
        bool is_secure, bool is_cors_enabled, bool is_csp_bypassing)
    {
        schemes_.push_back(scheme_name);
        return true;
    }
    const std::vector<CefString>& schemes() const { return schemes_; }

private:
    std::vector<CefString> schemes_;
};
