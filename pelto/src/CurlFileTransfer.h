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
    // Only http and https, also on redirects (5 at most); peer and host verified, against caFile when one is given;
    // no signals; the body written to file; progress reported to progress with progressData.
    static void setUp(CURL* curl, const std::string& url, const std::string& caFile, bool verbose, std::FILE* file,
        ProgressCallback progress, void* progressData);
    // The final response's status; -1 when there was none.
    static long responseStatus(CURL* curl);

private:
    static std::size_t onWrite(char* data, std::size_t size, std::size_t count, void* file);
};

} // namespace pelto
