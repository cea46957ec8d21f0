#pragma once

#include <cstdio>
#include <ctime>
#include <functional>
#include <string>

// One HTTP(S) file transfer with libcurl on the calling thread: written to a temporary file beside the target and
// renamed onto it when complete. Progress is reported and never stops the transfer; the connect and low-speed
// limits of pelto::CurlFileTransfer end a stalled one. Results: 0 done; -1 no temporary file, a final status of
// 400 or more, or the rename failed; 2 no transfer handle; otherwise libcurl's code ("unsupported protocol" for
// an address other than https or loopback http, refused before any connection). A failed transfer removes its
// temporary file.
class curl_http_downloader
{
public:
    using ProgressFunc = std::function<void(double dltotal, double dlnow, double ultotal, double ulnow)>;

    explicit curl_http_downloader(std::string name);
    ~curl_http_downloader();
    curl_http_downloader(const curl_http_downloader&) = delete;
    curl_http_downloader& operator=(const curl_http_downloader&) = delete;

    int Download(const std::string& url, const std::string& path, ProgressFunc progress);
    int OpenFile();
    int CloseFile();
    const std::string& temporaryPath() const { return m_tempPath; }

    // Process-wide: a CA bundle added to the system's authorities (empty: the system's alone).
    static void setCaFile(const std::string& path);
    // The response headers as printed for a status other than 200: "Set-Cookie" values left out.
    static std::string printableHeaders(const std::string& headers);

private:
    void removeTemporary();
    static size_t onHeader(char* data, size_t size, size_t count, void* self);
    static int onProgress(void* self, long long dltotal, long long dlnow, long long ultotal, long long ulnow);

    FILE* m_file = nullptr;
    std::string m_name;
    std::string m_path;
    std::string m_suffix;
    std::string m_tempPath;
    ProgressFunc m_progress;
    std::time_t m_startTime = 0;
    std::string m_headers;
};
