/*
 * Splits a signalling address into host, port, path and query values, and converts text to and
 * from percent-encoding. parse first clears the object and stores results only after the host and
 * port checks have passed, so a failed parse leaves it empty. Path, keys and values are decoded
 * after the text has been split, so an encoded separator stays part of its value.
 */
#include "parlix/ParlixAddress.h"

#include <cctype>
#include <cstdlib>

bool ParlixAddress::parse(const std::string& url)
{
    *this = ParlixAddress();
    const std::size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos || schemeEnd == 0)
        return false;
    const std::size_t authorityBegin = schemeEnd + 3;
    std::size_t authorityEnd = url.find_first_of("/?#", authorityBegin);
    if (authorityEnd == std::string::npos)
        authorityEnd = url.size();
    std::string authority = url.substr(authorityBegin, authorityEnd - authorityBegin);
    // User information before the last '@' is dropped, so "user:pw@host:90" leaves "host:90".
    const std::size_t at = authority.rfind('@');
    if (at != std::string::npos)
        authority.erase(0, at + 1);

    std::string host;
    std::string port;
    // Brackets keep the colons of an IPv6 host apart from the port's colon: "[::1]:8080" gives
    // host "::1" and port "8080". After the bracket only a colon or the end is accepted.
    if (!authority.empty() && authority[0] == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string::npos)
            return false;
        host = authority.substr(1, close - 1);
        if (close + 1 < authority.size()) {
            if (authority[close + 1] != ':')
                return false;
            port = authority.substr(close + 2);
        }
    } else {
        const std::size_t colon = authority.rfind(':');
        // Without a colon the position is npos, and substr then takes the whole authority as the
        // host.
        host = authority.substr(0, colon);
        if (colon != std::string::npos)
            port = authority.substr(colon + 1);
    }
    if (host.empty())
        return false;
    unsigned long portNumber = kDefaultPort;
    // An empty port, as in "host:", keeps the default just like a missing one.
    if (!port.empty()) {
        for (char c : port) {
            if (!std::isdigit(static_cast<unsigned char>(c)))
                return false;
        }
        // More than five characters become 0 and are refused by the next check, so strtoul never
        // sees a number it cannot hold. Leading zeros count too: "000080" is refused.
        portNumber = port.size() > 5 ? 0 : std::strtoul(port.c_str(), nullptr, 10);
        if (portNumber == 0 || portNumber > 65535)
            return false;
    }

    std::string rest = url.substr(authorityEnd);
    // The fragment goes first, so a '?' behind the '#' does not start a query.
    const std::size_t hash = rest.find('#');
    if (hash != std::string::npos)
        rest.erase(hash);
    const std::size_t question = rest.find('?');
    m_path = percentDecode(rest.substr(0, question));
    if (question != std::string::npos) {
        const std::string query = rest.substr(question + 1);
        std::size_t begin = 0;
        // For "a=1&b=2" (size 7) begin goes 0, 4, 8, and 8 ends the loop. A begin equal to the
        // size gives one empty item, which is skipped.
        while (begin <= query.size()) {
            std::size_t end = query.find('&', begin);
            if (end == std::string::npos)
                end = query.size();
            const std::string item = query.substr(begin, end - begin);
            if (!item.empty()) {
                // An item without '=' becomes a key with an empty value. Only the first '='
                // splits, so "k=a=b" gives k the value "a=b".
                const std::size_t eq = item.find('=');
                const std::string key = percentDecode(item.substr(0, eq));
                const std::string value = eq == std::string::npos ? std::string() : percentDecode(item.substr(eq + 1));
                m_query.emplace(key, value);
            }
            begin = end + 1;
        }
    }
    m_host = host;
    m_port = static_cast<unsigned short>(portNumber);
    return true;
}

std::string ParlixAddress::queryValue(const std::string& key) const
{
    const auto it = m_query.find(key);
    return it == m_query.end() ? std::string() : it->second;
}

std::string ParlixAddress::percentDecode(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // An escape needs two hex digits after the '%': "%41" becomes "A", while "%4" at the end
        // or "%zz" is kept as it stands.
        if (c == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1]))
            && std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out.push_back(static_cast<char>(std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16)));
            i += 2;
        } else if (c == '+') {
            // Applies to the path as well as to the query; a literal plus has to arrive as "%2B".
            out.push_back(' ');
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string ParlixAddress::percentEncode(const std::string& text)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Unsigned, so that bytes from 0x80 up give a table index of 0..15: 0xC3 becomes "%C3". A
    // space becomes "%20" and a plus "%2B", which percentDecode turns back correctly.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}
