#pragma once
#include <cstdarg>
#include <cstddef>
#include <string>

namespace pelto {

// printf-style formatting into the log's fixed buffer: at most 1022 bytes of text. A message cut at that limit
// never ends inside a UTF-8 sequence: the incomplete character is left out.
class TextFormat
{
public:
    static constexpr std::size_t MaxBytes = 1022;

    static std::string format(const char* format, va_list args);
    static std::string cutAtCharBoundary(const std::string& text, std::size_t maxBytes);
};

} // namespace pelto
