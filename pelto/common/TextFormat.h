#pragma once
#include <cstdarg>
#include <cstddef>
#include <string>

namespace pelto {

// printf-style formatting of one log message: CR and LF written as a backslash and "r" or "n" (one line), at
// most 1022 bytes of it kept, and a message cut there ends with " ...(N more bytes)" (N of the formatted text).
// A cut never ends inside a UTF-8 sequence or an escape: the incomplete character is left out.
class TextFormat
{
public:
    static constexpr std::size_t MaxBytes = 1022;

    static std::string format(const char* format, va_list args);
    static std::string cutAtCharBoundary(const std::string& text, std::size_t maxBytes);
};

} // namespace pelto
