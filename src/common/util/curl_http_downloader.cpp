/*
 * Fetches one URL into a temporary file and puts it in place only when the transfer succeeded.
 * Download drives the order: address check, OpenFile, libcurl setup, blocking transfer, CloseFile,
 * then rename or removeTemporary. The static callbacks get the object back through the pointer
 * given to libcurl. Objects share only the CA path, which a mutex guards.
 */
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
        // end lies one past the newline, so copied lines keep their endings and a last line
        // without a newline is still handled. sizeof counts the closing zero, hence the - 1: the
        // prefix is 11 characters, matched in any case.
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
    m_file = pelto::Downloader::openTemporary(m_path, m_tempPath);
    return m_file ? 0 : -1;
}

void curl_http_downloader::removeTemporary()
{
    CloseFile();
    std::error_code ec;
    std::filesystem::remove(m_tempPath, ec);
}

int curl_http_downloader::CloseFile()
{
    // Clearing the pointer makes repeated calls harmless: Download, removeTemporary and the
    // destructor may all close the same object.
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    return 0;
}

size_t curl_http_downloader::onHeader(char* data, size_t size, size_t count, void* self)
{
    auto* d = static_cast<curl_http_downloader*>(self);
    // data has no closing zero, so the length must be passed. libcurl takes a returned count other
    // than size * count as an error and ends the transfer.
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
    // OpenFile overwrites m_file, so a file left open by an earlier OpenFile call would leak
    // without this.
    CloseFile();
    if (!pelto::CurlFileTransfer::allowedUrl(url))
        return CURLE_UNSUPPORTED_PROTOCOL;
    m_path = path;
    m_headers.clear();
    if (OpenFile() != 0)
        return -1;
    m_progress = std::move(progress);
    m_startTime = std::time(nullptr);

    CURL* curl = curl_easy_init();
    if (!curl) {
        removeTemporary();
        return 2;
    }
    std::string ca;
    {
        // Copied so that the lock isn't held during the transfer; a later setCaFile affects the
        // next download only.
        std::lock_guard<std::mutex> lock(g_caMutex);
        ca = g_caFile;
    }
    // The trace carries cookies and signed addresses: only in debug builds of the configuration.
    if (!pelto::CurlFileTransfer::setUp(
            curl, url, ca, util::IsDebug(), m_file, &curl_http_downloader::onProgress, this)) {
        curl_easy_cleanup(curl);
        removeTemporary();
        return CURLE_UNSUPPORTED_PROTOCOL;
    }
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, nullptr);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &curl_http_downloader::onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);

    const CURLcode result = curl_easy_perform(curl);
    // The status belongs to the handle and has to be read before cleanup. The file is closed
    // before the rename so that buffered bytes reach it first.
    const long status = pelto::CurlFileTransfer::responseStatus(curl);
    curl_easy_cleanup(curl);
    CloseFile();
    m_progress = nullptr;

    if (status != 200) {
        const std::string printable = printableHeaders(m_headers);
        std::fwrite(printable.data(), 1, printable.size(), stdout);
        std::fflush(stdout);
    }
    // An HTTP error wins over libcurl's code: 404 gives -1, while a refused connection has status
    // 0 and gives 7. A status such as 206 is printed above but still counts as success.
    if (status >= 400 || result != CURLE_OK) {
        removeTemporary();
        return status >= 400 ? -1 : static_cast<int>(result);
    }
    // rename replaces the target in one step, a link there too (never what it points at).
    std::error_code ec;
    std::filesystem::rename(m_tempPath, m_path + m_suffix, ec);
    if (ec)
        removeTemporary();
    return ec ? -1 : 0;
}
