/*
 * Passes the engine's scheme registration on to a static step that does nothing, leaving
 * custom_schemes_ empty.
 */
#include "ClientApp.h"

namespace client {

void ClientApp::OnRegisterCustomSchemes(CefRawPtr<CefSchemeRegistrar> registrar)
{
    RegisterCustomSchemes(registrar, custom_schemes_);
}

void ClientApp::RegisterCustomSchemes(CefRawPtr<CefSchemeRegistrar>, std::vector<std::string>&) { }

} // namespace client
