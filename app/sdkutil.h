#pragma once
#include <string>

// Small routines for the SDK sub-process roles and the proxies that talk to them. The log goes to the console,
// the system log and the debug output, not to a file.
namespace sdkutil {

// Formats printf-style; at most 1022 bytes of text are kept.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Writes the text as it is; it is never taken as a format.
void log(const std::string& text);

// A modal "debug stop" alert with one button; main thread only.
void _DebugAlert();

// False when the path exists; otherwise creates it with its parents (path in the local 8-bit encoding).
bool CreateMultiDirectory(const std::string& path);
// Application Support + "/BRENZO/Partitions/brenzo/", created when missing.
std::string GetCachePath();
// The folder of the running executable.
std::string GetExePath();

} // namespace sdkutil
