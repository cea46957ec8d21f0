#pragma once

namespace pelto {

// The system console of the helper: one line per call on the standard error stream.
class Console
{
public:
    static void print(const char* format, ...) __attribute__((format(printf, 1, 2)));
};

} // namespace pelto
