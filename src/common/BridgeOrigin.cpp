/*
 * Decides whether a document gets the bridge by reducing URLs to a normalised origin string and
 * comparing those strings for equality. File URLs are judged by their place on disk; web URLs are
 * compared with the configured entries and then with the cookie domain. A URL that cannot be
 * parsed yields an empty origin, which the checks refuse before comparing anything.
 */
#include "BridgeOrigin.h"

#include "util/Config.h"
#include "util/RenderUtil.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace {

// For web URLs the path stays empty; for file URLs the host and port do.
struct Parts
{
    std::string scheme;
    std::string host;
    std::string port;
    std::string path; // file URLs only
};

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Returns false for any scheme but file, http and https. out may be partly filled by then, so it
// is usable only after true.
bool parse(const std::string& url, Parts& out)
{
    const auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    out.scheme = lower(url.substr(0, colon));
    for (char c : out.scheme) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return false;
    }
    if (url.compare(colon + 1, 2, "//") != 0)
        return false;
    const size_t start = colon + 3;
    // The authority ends at the first of these characters, so an "@" or ":" later in the path or
    // query is not taken for part of the host.
    const size_t end = url.find_first_of("/?#", start);
    std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (out.scheme == "file") {
        if (!authority.empty() && lower(authority) != "localhost")
            return false;
        const size_t pathEnd = end == std::string::npos ? end : url.find_first_of("?#", end);
        out.path = end == std::string::npos ? std::string()
                                            : url.substr(end, pathEnd == std::string::npos ? pathEnd : pathEnd - end);
        return !out.path.empty();
    }
    if (out.scheme != "http" && out.scheme != "https")
        return false;
    const auto at = authority.rfind('@');
    if (at != std::string::npos)
        authority = authority.substr(at + 1);
    std::string host = authority;
    std::string port;
    // An IPv6 address contains colons itself, so its port is looked for after the bracket:
    // "[::1]:8080" gives host "[::1]" and port "8080".
    if (!authority.empty() && authority[0] == '[') {
        const auto close = authority.find(']');
        if (close == std::string::npos)
            return false;
        host = authority.substr(0, close + 1);
        if (close + 1 < authority.size()) {
            if (authority[close + 1] != ':')
                return false;
            port = authority.substr(close + 2);
        }
    } else {
        const auto portColon = authority.rfind(':');
        if (portColon != std::string::npos) {
            host = authority.substr(0, portColon);
            port = authority.substr(portColon + 1);
        }
    }
    if (host.empty() || !std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c); }))
        return false;
    if (port.empty())
        port = out.scheme == "https" ? "443" : "80";
    // Strips leading zeros but keeps the last digit: "0443" becomes "443" and "000" becomes "0".
    port.erase(0, std::min(port.find_first_not_of('0'), port.size() - 1));
    out.host = lower(host);
    out.port = port;
    return true;
}

// Decodes in a single pass, so "%2541" becomes "%41" and not "A". An incomplete or malformed
// escape is kept as it stands.
std::string decode(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1]))
            && std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace

std::string BridgeOrigin::originOf(const std::string& url)
{
    Parts parts;
    if (!parse(url, parts))
        return {};
    if (parts.scheme == "file")
        return "file://";
    return parts.scheme + "://" + parts.host + ":" + parts.port;
}

std::string BridgeOrigin::originOfEntry(const std::string& entry)
{
    if (entry.empty())
        return {};
    // Without the added scheme, "a.example:8443" would be parsed as a URL whose scheme is
    // "a.example" and be rejected.
    return originOf(entry.find("://") == std::string::npos ? "https://" + entry : entry);
}

std::string BridgeOrigin::hostOf(const std::string& url)
{
    Parts parts;
    return parse(url, parts) ? parts.host : std::string();
}

bool BridgeOrigin::isFileInside(const std::string& url, const std::string& folder)
{
    Parts parts;
    if (folder.empty() || !parse(url, parts) || parts.scheme != "file")
        return false;
    const std::string path = decode(parts.path);
    // File system calls end a name at a zero byte, so a path with a decoded "%00" could be checked
    // under one name and opened under another.
    if (path.find('\0') != std::string::npos)
        return false;
    // Both the place the URL names and the file's real place (links resolved) lie inside the folder's real place:
    // a link from outside into the folder and a link inside it pointing out are both outside.
    namespace fs = std::filesystem;
    std::error_code error;
    const std::string base = fs::canonical(folder, error).string();
    if (error)
        return false;
    const fs::path named = fs::path(path).lexically_normal();
    const std::string real = fs::canonical(named, error).string();
    // The slash after the base is required: with base "/opt/app", the path "/opt/app2/x" has "2"
    // at index 8 and is outside. The folder itself does not count as inside.
    const auto within = [&base](const std::string& p) {
        return p.size() > base.size() + 1 && p.compare(0, base.size(), base) == 0 && p[base.size()] == '/';
    };
    // error is set here when the file does not exist, since canonical resolves only existing
    // paths.
    return !error && within(named.string()) && within(real);
}

bool BridgeOrigin::isTrustedDocument(const std::string& url, const std::string& documentOrigin)
{
    const std::string origin = originOf(url);
    if (origin.empty() || documentOrigin.empty() || documentOrigin == "null")
        return false;
    if (origin == "file://" ? documentOrigin != "file://" : originOf(documentOrigin) != origin)
        return false;
    return isTrusted(url);
}

bool BridgeOrigin::isTrusted(const std::string& url)
{
    const std::string origin = originOf(url);
    if (origin.empty())
        return false;
    if (origin == "file://")
        return isFileInside(url, util::GetAppFolder());
    std::vector<std::string> entries = util::getBridgeOrigins();
    for (const std::string& domain : util::getCoursewareDomains())
        entries.push_back(domain);
    entries.push_back(util::getUrl());
    entries.push_back(util::getDcwHost());
    for (const std::string& entry : entries) {
        if (originOfEntry(entry) == origin)
            return true;
    }
    std::string cookieDomain = lower(util::getCookieDomain());
    // ".example.com" becomes "example.com"; a value made only of dots becomes empty and matches
    // nothing.
    cookieDomain.erase(0, cookieDomain.find_first_not_of('.'));
    if (cookieDomain.empty() || origin.compare(0, 8, "https://") != 0)
        return false;
    const std::string host = hostOf(url);
    // The added dot keeps "badexample.com" from matching "example.com", while "a.example.com"
    // does. Only the host is compared, so any https port is accepted.
    return host == cookieDomain
        || (host.size() > cookieDomain.size() + 1
            && host.compare(host.size() - cookieDomain.size() - 1, std::string::npos, "." + cookieDomain) == 0);
}
