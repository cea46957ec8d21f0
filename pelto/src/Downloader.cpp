/*
 * Fetches one URL with libcurl into a fresh temporary file and renames it onto the target only
 * after success. Both download() forms end in run(), which opens the file, sets up the handle,
 * performs the transfer and turns the outcome into one result code. Once the file is open, each
 * failure path removes the temporary again. The CA file and the trace switch are shared by the
 * whole process; the rest is state of the object, so one object serves one transfer at a time.
 */
#include "Downloader.h"

#include "CurlFileTransfer.h"
#include "Util.h"

#include <curl/curl.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <unistd.h>

namespace fs = std::filesystem;

namespace pelto {
namespace {

// Function-local statics are built at first use, so the settings work even when another file's
// static initialiser touches them.
std::mutex& settingsMutex()
{
    static std::mutex m;
    return m;
}

std::string& caFile()
{
    static std::string path;
    return path;
}

std::atomic<bool>& verbose()
{
    static std::atomic<bool> on { Util::echoWanted() }; // libcurl's trace follows the logs' echo rule
    return on;
}

} // namespace

Downloader::~Downloader()
{
    closeFile();
}

void Downloader::setCaFile(const std::string& path)
{
    std::lock_guard<std::mutex> lock(settingsMutex());
    // run() copies the path when it starts, so a change reaches later transfers only.
    caFile() = path;
}

void Downloader::setVerbose(bool on)
{
    verbose() = on;
}

std::string Downloader::temporaryPathFor(const std::string& target)
{
    // Seconds alone collide for two transfers to one target within a second: add the process and a counter.
    static std::atomic<unsigned long> counter { 0 };
    // For "/tmp/a.zip" at second 1700000000 in process 42, the first call gives
    // "/tmp/a.zip1700000000_42_1.downloading".
    return target + std::to_string(static_cast<long long>(std::time(nullptr))) + "_" + std::to_string(getpid()) + "_"
        + std::to_string(++counter) + ".downloading";
}

std::FILE* Downloader::openTemporary(const std::string& target, std::string& temporaryPath)
{
    temporaryPath = temporaryPathFor(target);
    // A new file of our own: never an existing one, never through a link.
    const int fd = ::open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return nullptr;
    std::FILE* file = ::fdopen(fd, "wb");
    // A failed fdopen() does not take over the descriptor, so it is closed here and the empty file
    // removed.
    if (!file) {
        ::close(fd);
        ::unlink(temporaryPath.c_str());
    }
    return file;
}

int Downloader::download(const std::string& url, const std::string& path, ProgressFunc progress, int timeout)
{
    return run(url, path, std::move(progress), timeout);
}

int Downloader::download(const std::string& url, const std::string& path, ProgressFunc progress)
{
    // With 0 the timeout test in run() fails, so no limit of the caller's own is set.
    return run(url, path, std::move(progress), 0);
}

void Downloader::closeFile()
{
    if (m_file) {
        std::fclose(m_file);
        // Clearing the pointer lets run() and the destructor both call this without closing a file
        // twice.
        m_file = nullptr;
    }
}

void Downloader::removeTemporary()
{
    std::error_code ec;
    fs::remove(m_temporaryPath, ec);
}

int Downloader::onProgress(void* self, long long total, long long received, long long, long long)
{
    auto* d = static_cast<Downloader*>(self);
    if (!d->m_progress)
        return 0;
    // The senses are opposite: the caller's true means go on, while libcurl aborts on anything but
    // 0.
    return d->m_progress(static_cast<double>(total), static_cast<double>(received)) ? 0 : 1;
}

int Downloader::run(const std::string& url, const std::string& path, ProgressFunc progress, int timeout)
{
    CurlFileTransfer::initOnce();
    closeFile();
    // Checked before the temporary exists, so a refused address leaves nothing on disk.
    if (!CurlFileTransfer::allowedUrl(url))
        return CURLE_UNSUPPORTED_PROTOCOL;
    m_path = path;
    m_suffix.clear();
    m_file = openTemporary(path, m_temporaryPath);
    if (!m_file)
        return -1;
    m_progress = std::move(progress);
    m_startTime = std::time(nullptr);

    CURL* curl = curl_easy_init();
    if (!curl) {
        closeFile();
        removeTemporary();
        return 2;
    }
    std::string ca;
    {
        // Copied under the lock, which is then released, so a long transfer does not block
        // setCaFile().
        std::lock_guard<std::mutex> lock(settingsMutex());
        ca = caFile();
    }
    if (!CurlFileTransfer::setUp(curl, url, ca, verbose(), m_file, &Downloader::onProgress, this)) {
        curl_easy_cleanup(curl);
        closeFile();
        removeTemporary();
        return CURLE_UNSUPPORTED_PROTOCOL;
    }
    // The caller's limit when it is the shorter one.
    if (timeout > 0 && timeout < CurlFileTransfer::totalLimitMs() / 1000)
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(timeout));

    const CURLcode result = curl_easy_perform(curl);
    const long status = CurlFileTransfer::responseStatus(curl);
    curl_easy_cleanup(curl);

    // The stream position after the flush is the number of bytes written, so it has to be read
    // before the file is closed.
    std::fflush(m_file);
    const long size = std::ftell(m_file);
    closeFile();
    // Drops the caller's function together with whatever it captured, such as DownloadManager's
    // shared transfer.
    m_progress = nullptr;
    // The size is tested first: a 404 without a body gives -2, a 404 with one gives 404, and a
    // connection that fails before any data gives -2 rather than libcurl's code.
    if (size <= 0) {
        removeTemporary();
        return -2;
    }
    if (status >= 400) {
        removeTemporary();
        return static_cast<int>(status);
    }
    if (result != CURLE_OK) {
        removeTemporary();
        return static_cast<int>(result);
    }
    const std::string finalPath = m_path + m_suffix;
    std::error_code ec;
    fs::rename(m_temporaryPath, finalPath, ec); // replaces an existing file in one step
    // After a failed rename a file already at the target is still the old one.
    if (ec) {
        removeTemporary();
        return -3;
    }
    return 0;
}

} // namespace pelto
