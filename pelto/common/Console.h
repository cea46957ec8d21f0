#pragma once

namespace pelto {

// The system console of the helper: print writes one line per call on the standard error stream; system writes
// it to the system log only (facts about the machine that a terminal user does not need).
class Console
{
public:
    static void print(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void system(const char* format, ...) __attribute__((format(printf, 1, 2)));
};

} // namespace pelto
