/*
 * Converts text_ to and from wide text in one pass each way. Neither direction reports an error: a
 * bad byte or an out-of-range code point is replaced and the pass goes on. ToWString leaves text_
 * alone, FromWString overwrites it.
 */
#include "include/internal/cef_string.h"

// UTF-8 <-> wide text (UTF-32 code points in wchar_t); invalid bytes become U+FFFD.

std::wstring CefString::ToWString() const
{
    std::wstring out;
    const auto* s = reinterpret_cast<const unsigned char*>(text_.data());
    const size_t n = text_.size();
    for (size_t i = 0; i < n;) {
        unsigned c = s[i];
        // The high bits of the lead byte give the number of bytes that follow; a stray
        // continuation byte (0x80 to 0xBF) or 0xF8 and above gives -1.
        int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        if (extra < 0 || i + static_cast<size_t>(extra) >= n) {
            out.push_back(L'\xFFFD');
            ++i;
            continue;
        }
        // Keeps the payload bits of the lead byte. E2 82 AC has extra 2, so the mask is 0x0F and
        // cp goes 0x2, 0x82, 0x20AC.
        unsigned cp = extra == 0 ? c : c & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            unsigned cc = s[i + static_cast<size_t>(k)];
            if ((cc & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out.push_back(L'\xFFFD');
            // Skips just the lead byte, so the byte that broke the sequence is read again: C3 41
            // gives U+FFFD and then A.
            ++i;
            continue;
        }
        out.push_back(static_cast<wchar_t>(cp));
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

void CefString::FromWString(const std::wstring& text)
{
    text_.clear();
    for (wchar_t wc : text) {
        auto cp = static_cast<unsigned long>(wc);
        // A negative wchar_t turns into a huge unsigned value here and is replaced as well.
        if (cp > 0x10FFFF)
            cp = 0xFFFD;
        if (cp < 0x80) {
            text_.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            text_.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            text_.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            text_.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            text_.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            text_.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            text_.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            text_.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            text_.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            text_.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
}
