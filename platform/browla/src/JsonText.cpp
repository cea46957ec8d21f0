/*
 * Builds a quoted JSON string in one pass over the text's UTF-8 bytes, escaping quotes,
 * backslashes and control characters.
 */
#include "JsonText.h"

#include <QString>

#include <cstdio>

namespace browla {

std::string jsonString(const char* text)
{
    // The round trip through QString replaces invalid bytes. A null text gives a pair of quotes
    // with nothing between.
    const QByteArray utf8 = text ? QString::fromUtf8(text).toUtf8() : QByteArray();
    std::string out;
    out.reserve(static_cast<size_t>(utf8.size()) + 2);
    out += '"';
    for (char c : utf8) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char esc[8];
                std::snprintf(esc, sizeof esc, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
                out += esc;
            } else {
                out += c;
            }
        }
    }
    out += '"';
    return out;
}

} // namespace browla
