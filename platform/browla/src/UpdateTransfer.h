#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace browla {

// The updater's transfers over libcurl. https only, with the server's certificate and host name verified
// (extra trusted authorities from $LUMO_UPDATE_CA_FILE); plain http is accepted for loopback hosts only
// (127.0.0.1, ::1, localhost), where the traffic never leaves the machine. No redirects are followed.
class UpdateTransfer
{
public:
    // (total bytes, bytes so far, bytes per second)
    using Progress = std::function<void(int64_t, int64_t, int64_t)>;

    // base with a path or relative reference resolved against it (an absolute URL stays as it is); false when
    // the result is no URL the updater may fetch.
    static bool resolve(const std::string& base, const std::string& reference, std::string& url, std::string& error);
    static bool allowedUrl(const std::string& url, std::string& error);
    static std::string escape(const std::string& text);

    // GET of a small text (at most maxBytes); false with a reason on any failure or a status other than 200.
    static bool fetchText(const std::string& url, size_t maxBytes, const std::atomic<bool>& cancel, std::string& body,
        std::string& error);

    // GET of exactly expectedSize bytes into path (created anew, mode 0600), hashing as it goes. canceled is
    // set when cancel stopped it. The file is left for the caller, also on failure.
    static bool download(const std::string& url, const std::string& path, int64_t expectedSize,
        const std::atomic<bool>& cancel, const Progress& progress, std::string& sha256Hex, bool& canceled,
        std::string& error);

    // SHA-256 of a file as lower-case hex and its size; false when it cannot be read.
    static bool fileDigest(const std::string& path, std::string& sha256Hex, int64_t& size);

    // Interval between two progress reports (default 200 ms).
    static void setProgressIntervalMs(int ms);
};

} // namespace browla
