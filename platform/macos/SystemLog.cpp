/*
 * Writes one text to syslog as a user-facility message of informational priority.
 */
#include "SystemLog.h"

#include <syslog.h>

namespace macos {

void systemLog(const std::string& text)
{
    syslog(LOG_USER | LOG_INFO, "%s", text.c_str());
}

} // namespace macos
