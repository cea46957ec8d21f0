#include "TextFormat.h"

#include <cstdio>

namespace pelto {
namespace {

// Length of the UTF-8 sequence that a lead byte starts, or 0 for a continuation or invalid byte.
std::size_t sequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 0;
}

} // namespace

std::string TextFormat::format(const char* format, va_list args)
{
    char buffer[1024] = {};
    const int wanted = std::vsnprintf(buffer, 1023, format, args);
    if (wanted <= 0)
        return std::string();
    std::string text;
    text.reserve(MaxBytes);
    std::size_t used = 0; // bytes of the formatted text in text
    for (const char* p = buffer; *p; ++p, ++used) {
        const char* escaped = *p == '\r' ? "\\r" : *p == '\n' ? "\\n" : nullptr;
        if (text.size() + (escaped ? 2 : 1) > MaxBytes)
            break;
        if (escaped)
            text.append(escaped, 2);
        else
            text.push_back(*p);
    }
    if (used == static_cast<std::size_t>(wanted))
        return text;
    const std::size_t whole = cutAtCharBoundary(text, text.size()).size();
    used -= text.size() - whole; // escapes are whole: only a character's own bytes go
    text.resize(whole);
    text += " ...(" + std::to_string(static_cast<std::size_t>(wanted) - used) + " more bytes)";
    return text;
}

std::string TextFormat::cutAtCharBoundary(const std::string& text, std::size_t maxBytes)
{
    std::string out = text.substr(0, maxBytes);
    // Look back over at most three continuation bytes for the lead byte of the last character.
    std::size_t pos = out.size();
    std::size_t steps = 0;
    while (pos > 0 && steps < 4) {
        --pos;
        ++steps;
        const auto byte = static_cast<unsigned char>(out[pos]);
        if ((byte & 0xC0) == 0x80)
            continue;
        const std::size_t need = sequenceLength(byte);
        if (need > 1 && pos + need > out.size())
            out.erase(pos);
        break;
    }
    return out;
}

} // namespace pelto
