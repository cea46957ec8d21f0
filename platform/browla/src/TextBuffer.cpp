/*
 * Copies a string into a caller's fixed-size C buffer.
 */
#include "TextBuffer.h"

#include <algorithm>
#include <cstring>

namespace browla {

bool fillBuffer(char* buf, int size, const std::string& text)
{
    if (!buf || size <= 0)
        return false;
    // Size 4 and "hello" give n = 3.
    const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
    std::memcpy(buf, text.data(), n);
    buf[n] = '\0';
    return true;
}

} // namespace browla
