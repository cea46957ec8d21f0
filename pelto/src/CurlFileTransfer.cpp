/*
 * Prepares a curl handle for a download into an open file and restricts where it may connect.
 * setUp first asks allowedUrl about the address text, then installs the callbacks and limits;
 * during the transfer libcurl calls onPrerequest before a request is sent and onWrite for the
 * body. The URL check sees just the starting address, so the connection check is what covers
 * redirects and name resolution. initOnce belongs before the first handle is created, and
 * responseStatus after the transfer.
 */
#include "CurlFileTransfer.h"

#include <arpa/inet.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <strings.h>

namespace pelto {
namespace {

constexpr long kConnectMs = 15000;
constexpr long kLowSpeedSeconds = 30;
constexpr long kLowSpeedBytes = 512;
constexpr long kTotalMs = 10 * 60 * 1000; // a host that trickles just above the low-speed rule ends too

long settingOr(const char* name, long fallback)
{
    const char* text = std::getenv(name);
    if (!text || !*text)
        return fallback;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // The whole text must be a positive number: "20000" is taken, while "20s", "0" and "-5" give
    // the fallback.
    return *end == '\0' && value > 0 ? value : fallback;
}

bool loopbackAddress(const char* text)
{
    in_addr v4 {};
    if (::inet_pton(AF_INET, text, &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6 {};
    if (::inet_pton(AF_INET6, text, &v6) == 1)
        return IN6_IS_ADDR_LOOPBACK(&v6) || (IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127);
    return false;
}

bool loopbackHost(std::string host)
{
    // A URL writes an IPv6 host in brackets, which inet_pton does not accept: "[::1]" becomes
    // "::1".
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    return strcasecmp(host.c_str(), "localhost") == 0 || loopbackAddress(host.c_str());
}

using UrlHandle = std::unique_ptr<CURLU, void (*)(CURLU*)>;

// libcurl allocates the text, so it is copied and released with curl_free; a part the URL lacks
// comes back empty.
std::string urlPart(CURLU* url, CURLUPart part)
{
    char* text = nullptr;
    if (curl_url_get(url, part, &text, 0) != CURLUE_OK || !text)
        return std::string();
    std::string out(text);
    curl_free(text);
    return out;
}

bool plainHttp(const char* scheme)
{
    return scheme && strcasecmp(scheme, "http") == 0;
}

} // namespace

void CurlFileTransfer::initOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool CurlFileTransfer::allowedUrl(const std::string& url)
{
    UrlHandle parsed(curl_url(), curl_url_cleanup);
    // With no flags set, libcurl does not guess a scheme, so "host/file" is refused.
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
        return false;
    const std::string scheme = urlPart(parsed.get(), CURLUPART_SCHEME);
    if (strcasecmp(scheme.c_str(), "https") == 0)
        return true;
    return plainHttp(scheme.c_str()) && loopbackHost(urlPart(parsed.get(), CURLUPART_HOST));
}

bool CurlFileTransfer::setUp(CURL* curl, const std::string& url, const std::string& caFile, bool verbose,
    std::FILE* file, ProgressCallback progress, void* progressData)
{
    if (!allowedUrl(url))
        return false;
    const bool secure = url.size() >= 6 && strncasecmp(url.c_str(), "https:", 6) == 0;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, secure ? "https" : "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    // Every plain http connection, a redirect's too, must lead to a loopback address.
    curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, &CurlFileTransfer::onPrerequest);
    // The callback receives the handle itself because it has to ask for the scheme of the current
    // connection.
    curl_easy_setopt(curl, CURLOPT_PREREQDATA, curl);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.empty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
    curl_easy_setopt(curl, CURLOPT_VERBOSE, verbose ? 1L : 0L);
    // Keeps libcurl from using signals for its timeouts, since signal handlers are shared by all
    // threads of the process.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    setTimeLimits(curl);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &CurlFileTransfer::onWrite);
    // libcurl keeps the bare pointer: file, like progressData below, must stay valid until the
    // transfer has ended.
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, file);
    curl_easy_setopt(curl, CURLOPT_HEADER, 0L);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    // libcurl leaves progress reporting off by default; without this 0 the progress callback would
    // not be called.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, progressData);
    return true;
}

void CurlFileTransfer::setTimeLimits(CURL* curl)
{
    // The static values read the environment once, at first use; changing the variables later has
    // no effect in this process.
    static const long connectMs = settingOr("LUMO_TRANSFER_CONNECT_MS", kConnectMs);
    static const long lowSpeedSeconds = settingOr("LUMO_TRANSFER_LOW_SPEED_SECONDS", kLowSpeedSeconds);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, connectMs);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, kLowSpeedBytes);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, lowSpeedSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, totalLimitMs());
}

long CurlFileTransfer::totalLimitMs()
{
    static const long totalMs = settingOr("LUMO_TRANSFER_TOTAL_MS", kTotalMs);
    return totalMs;
}

long CurlFileTransfer::responseStatus(CURL* curl)
{
    long status = -1;
    // libcurl reports 0 when no response code was received, which is turned into -1 here.
    if (curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status == 0)
        status = -1;
    return status;
}

std::size_t CurlFileTransfer::onWrite(char* data, std::size_t size, std::size_t count, void* file)
{
    const std::size_t bytes = size * count;
    // Returning fewer bytes than delivered makes libcurl end the transfer with a write error; a
    // missing file or a short fwrite on a full disk stops it this way.
    if (!file || !data || bytes == 0)
        return 0;
    return std::fwrite(data, 1, bytes, static_cast<std::FILE*>(file));
}

int CurlFileTransfer::onPrerequest(void* curl, char* remoteIp, char*, int, int)
{
    char* scheme = nullptr;
    curl_easy_getinfo(static_cast<CURL*>(curl), CURLINFO_SCHEME, &scheme);
    // Judges the address really connected to, so a "localhost" that resolves to an outside address
    // is aborted before the request goes out. Other schemes pass.
    if (plainHttp(scheme) && !(remoteIp && loopbackAddress(remoteIp)))
        return CURL_PREREQFUNC_ABORT;
    return CURL_PREREQFUNC_OK;
}

} // namespace pelto
