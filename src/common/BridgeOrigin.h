#pragma once

#include <string>

// Which documents get the bridge: those whose origin is one the configuration names (the school's "url", a
// courseware domain of "dynamic_ppt_domain_list", the vendor's container host "dcwHost", an entry of
// "bridgeOrigins"), an https origin on "cookieDomain" or below it, or a file inside the application folder.
class BridgeOrigin
{
public:
    // "scheme://host:port" with scheme and host in lower case and the port always given; "file://" for files;
    // empty for anything else (about:blank, data:, malformed).
    static std::string originOf(const std::string& url);
    // A configured entry: a URL, or a bare host name that stands for its https origin.
    static std::string originOfEntry(const std::string& entry);
    static std::string hostOf(const std::string& url);
    static bool isTrusted(const std::string& url);
    // A document at url whose security origin is documentOrigin (as the page's self.origin reads): trusted only when
    // that origin is the URL's own and the URL is trusted. An opaque origin ("null", a sandboxed document) never is.
    static bool isTrustedDocument(const std::string& url, const std::string& documentOrigin);
    // True when a file: URL names an existing file inside folder (after decoding and resolving "." and ".."), and the
    // file's real place, links resolved, is inside it too.
    static bool isFileInside(const std::string& url, const std::string& folder);
};
