#pragma once
#include <string>

namespace macos {

// The system log (syslog on Linux). The text is passed as data, never as a format.
void systemLog(const std::string& text);

} // namespace macos
