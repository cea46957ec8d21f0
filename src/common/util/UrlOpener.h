#pragma once

#include <functional>
#include <string>

// Opens web addresses outside the application, in the user's default browser.
namespace util {

// An absolute http or https URL (scheme in any case) with a host and only characters a URL may hold.
bool isExternalUrl(const std::string& url);
// Hands an external URL to the opener; false (and nothing run) for any other text. The default opener starts
// "xdg-open" (or the program LUMO_URL_OPENER names) with the URL as its one argument, without a shell.
bool openExternalUrl(const std::string& url);
// Replaces the opener (null: back to the default); for tests.
void setUrlOpener(std::function<bool(const std::string&)> opener);

} // namespace util
