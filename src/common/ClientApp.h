#pragma once

#include "include/cef_app.h"

#include <string>
#include <vector>

namespace client {

// The common base of the helper's application objects. The program defines no custom URL scheme.
class ClientApp : public CefApp
{
public:
    void OnRegisterCustomSchemes(CefRawPtr<CefSchemeRegistrar> registrar) override;
    static void RegisterCustomSchemes(CefRawPtr<CefSchemeRegistrar> registrar, std::vector<std::string>& schemes);

protected:
    ClientApp() = default;

private:
    std::vector<std::string> custom_schemes_;
};

} // namespace client
