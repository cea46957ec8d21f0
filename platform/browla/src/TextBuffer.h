#pragma once
#include <string>

namespace browla {

// Copies text into buf of size bytes: cut at size - 1 bytes and always NUL-terminated.
// A null buffer or a size of 0 or less leaves everything untouched. Answers true when buf was written.
bool fillBuffer(char* buf, int size, const std::string& text);

// A C text as std::string; null reads as empty.
inline std::string textOf(const char* text)
{
    return text ? std::string(text) : std::string();
}

} // namespace browla
