#include "curl_http_downloader.h"

#include "util/Config.h"

#include <CurlFileTransfer.h>
#include <Downloader.h>

#include <curl/curl.h>

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <strings.h>

namespace {

std::mutex g_caMutex;
std::string g_caFile; // under g_caMutex

} // namespace

curl_http_downloader::curl_http_downloader(std::string name)
    : m_name(std::move(name))
{ }

curl_http_downloader::~curl_http_downloader()
{
    CloseFile();
}

void curl_http_downloader::setCaFile(const std::string& path)
{
    std::lock_guard<std::mutex> lock(g_caMutex);
    g_caFile = path;
}

std::string curl_http_downloader::printableHeaders(const std::string& headers)
{
    static const char kCookie[] = "set-cookie:";
    std::string out;
    out.reserve(headers.size());
    size_t start = 0;
    while (start < headers.size()) {
        size_t end = headers.find('\n', start);
        end = end == std::string::npos ? headers.size() : end + 1;
        if (end - start >= sizeof kCookie - 1 && strncasecmp(headers.c_str() + start, kCookie, sizeof kCookie - 1) == 0)
            out += "Set-Cookie: (value not shown)\r\n";
        else
            out.append(headers, start, end - start);
        start = end;
    }
    return out;
}

int curl_http_downloader::OpenFile()
{
    m_tempPath = pelto::Downloader::temporaryPathFor(m_path);
    m_file = std::fopen(m_tempPath.c_str(), "wb");
    return m_file ? 0 : -1;
}

int curl_http_downloader::CloseFile()
{
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    return 0;
}

size_t curl_http_downloader::onHeader(char* data, size_t size, size_t count, void* self)
{
    auto* d = static_cast<curl_http_downloader*>(self);
    d->m_headers.append(data, size * count);
    return size * count;
}

int curl_http_downloader::onProgress(void* self, long long dltotal, long long dlnow, long long ultotal, long long ulnow)
{
    auto* d = static_cast<curl_http_downloader*>(self);
    if (d->m_progress)
        d->m_progress(static_cast<double>(dltotal), static_cast<double>(dlnow), static_cast<double>(ultotal),
            static_cast<double>(ulnow));
    return 0;
}

int curl_http_downloader::Download(const std::string& url, const std::string& path, ProgressFunc progress)
{
    pelto::CurlFileTransfer::initOnce();
    CloseFile();
    m_path = path;
    m_headers.clear();
    if (OpenFile() != 0)
        return -1;
    m_progress = std::move(progress);
    m_startTime = std::time(nullptr);

    CURL* curl = curl_easy_init();
    if (!curl) {
        CloseFile();
        return 2;
    }
    std::string ca;
    {
        std::lock_guard<std::mutex> lock(g_caMutex);
        ca = g_caFile;
    }
    // The trace carries cookies and signed addresses: only in debug builds of the configuration.
    pelto::CurlFileTransfer::setUp(curl, url, ca, util::IsDebug(), m_file, &curl_http_downloader::onProgress, this);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, nullptr);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &curl_http_downloader::onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);

    const CURLcode result = curl_easy_perform(curl);
    const long status = pelto::CurlFileTransfer::responseStatus(curl);
    curl_easy_cleanup(curl);
    CloseFile();
    m_progress = nullptr;

    if (status != 200) {
        const std::string printable = printableHeaders(m_headers);
        std::fwrite(printable.data(), 1, printable.size(), stdout);
        std::fflush(stdout);
    }
    if (status >= 400)
        return -1;
    if (result != CURLE_OK)
        return static_cast<int>(result);
    const std::string finalPath = m_path + m_suffix;
    std::error_code ec;
    if (std::filesystem::exists(finalPath, ec))
        std::filesystem::remove(finalPath, ec);
    std::filesystem::rename(m_tempPath, finalPath, ec);
    return ec ? -1 : 0;
}
