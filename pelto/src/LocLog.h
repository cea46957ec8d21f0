#pragma once
#include <string>

namespace pelto {

// The process log, file only. The format forms cut their text at 1022 bytes and end it with "\r".
class LocLog
{
public:
    static void Info(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void Error(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void Info(const std::string& text); // "INFO " + time + " ; " + text, nothing added at the end
    static void Error(const std::string& text);
};

} // namespace pelto
