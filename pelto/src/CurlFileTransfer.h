#pragma once
#include <curl/curl.h>

#include <cstdio>
#include <string>

namespace pelto {

// The libcurl set-up every file download shares.
class CurlFileTransfer
{
public:
    using ProgressCallback
        = int (*)(void* data, long long dltotal, long long dlnow, long long ultotal, long long ulnow);

    // libcurl's process-wide initialisation, done by the first call.
    static void initOnce();
    // https, or plain http to a loopback host; false for any other address, which is then never fetched.
    static bool allowedUrl(const std::string& url);
    // False (nothing set) for an address allowedUrl refuses. Otherwise: redirects (5 at most) only to https, or
    // from a loopback http address also to plain http of a loopback host; peer and host verified, against caFile
    // when one is given; the connect and low-speed limits of setTimeLimits; no signals; the body written to
    // file; progress reported to progress with progressData.
    static bool setUp(CURL* curl, const std::string& url, const std::string& caFile, bool verbose, std::FILE* file,
        ProgressCallback progress, void* progressData);
    // A connect limit, a low-speed limit (less than 512 bytes a second for that long ends the transfer) and a
    // limit for the whole transfer: 15 s, 30 s and 10 minutes, or LUMO_TRANSFER_CONNECT_MS,
    // LUMO_TRANSFER_LOW_SPEED_SECONDS and LUMO_TRANSFER_TOTAL_MS.
    static void setTimeLimits(CURL* curl);
    // The limit for the whole transfer, in milliseconds.
    static long totalLimitMs();
    // The final response's status; -1 when there was none.
    static long responseStatus(CURL* curl);

private:
    static std::size_t onWrite(char* data, std::size_t size, std::size_t count, void* file);
    static int onPrerequest(void* curl, char* remoteIp, char* localIp, int remotePort, int localPort);
};

} // namespace pelto
