#pragma once
#include <string>

namespace browla {

// text as a JSON string literal (quotes included). Invalid UTF-8 becomes U+FFFD, so the result is valid UTF-8.
std::string jsonString(const char* text);

} // namespace browla
