/*
 * Formats printf-style messages and sends them to standard error or to the system log.
 */
#include "Console.h"

#include "TextFormat.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <syslog.h>

namespace pelto {

void Console::print(const char* format, ...)
{
    // Longer messages are cut to 2047 bytes; the newline is added afterwards, so a cut line still
    // ends properly.
    char buffer[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    std::string line(buffer);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

void Console::system(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // The finished text goes to syslog as a "%s" argument, so percent signs in it are not read as
    // formats.
    const std::string text = TextFormat::format(format, args);
    va_end(args);
    ::syslog(LOG_USER | LOG_INFO, "%s", text.c_str());
}

} // namespace pelto
