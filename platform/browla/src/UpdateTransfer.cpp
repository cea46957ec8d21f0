/*
 * Fetches small texts and packages with libcurl, blocking the calling thread until the transfer
 * ends. Both kinds pass the URL check first, take a handle with the common options from newEasy
 * and add their own sink and progress callback. The callbacks run inside curl_easy_perform and can
 * only stop it by their return value, so they leave the reason in the sink, which is examined
 * afterwards before curl's own code. The cancel flag is polled from the progress callback, so a
 * cancel takes effect at curl's next call of it.
 */
#include "UpdateTransfer.h"

#include <QCryptographicHash>

#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <unistd.h>

namespace browla {

namespace {

// Atomic because it may be set while another thread is in a download.
std::atomic<int> g_progressIntervalMs { 200 };
constexpr long kConnectTimeoutSeconds = 10;
// Limits the whole text transfer. Downloads have no such limit, as their duration depends on the
// package size, and use the low-speed rule instead.
constexpr long kTextTimeoutSeconds = 30;
// A download that moves less than one byte a second for this long is given up.
constexpr long kLowSpeedSeconds = 60;

using Clock = std::chrono::steady_clock;

// Worker threads can start transfers at the same time; call_once makes the others wait until
// curl's global setup is finished.
void globalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Owns a curl URL handle. h is null when curl could not allocate it, which users must test before
// setting a URL. It must not be copied, since both copies would clean up the same handle.
struct CurlUrl
{
    CURLU* h = curl_url();
    ~CurlUrl() { curl_url_cleanup(h); }
    // Gives an empty string for a part the URL lacks. curl allocates the text, so it is copied and
    // released with curl_free.
    std::string part(CURLUPart which) const
    {
        char* text = nullptr;
        if (curl_url_get(h, which, &text, 0) != CURLUE_OK || !text)
            return std::string();
        std::string out(text);
        curl_free(text);
        return out;
    }
};

using EasyPtr = std::unique_ptr<CURL, void (*)(CURL*)>;

EasyPtr newEasy(const std::string& url)
{
    globalInit();
    EasyPtr easy(curl_easy_init(), curl_easy_cleanup);
    if (!easy)
        return easy;
    CURL* e = easy.get();
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    // Keeps curl from using signals for timeouts, which would not work well in a program with
    // several threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect therefore comes back as its own 3xx status and fails the test for 200, so only
    // the URL that passed allowedUrl is contacted.
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    // curl's progress callbacks are off by default; without this line neither cancel flag nor
    // progress reports would work.
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    if (const char* ca = std::getenv("LUMO_UPDATE_CA_FILE"); ca && *ca)
        curl_easy_setopt(e, CURLOPT_CAINFO, ca);
    return easy;
}

struct TextSink
{
    std::string* body;
    size_t maxBytes;
    bool tooLarge = false;
};

// Returning fewer bytes than offered makes curl stop with a general write error, so tooLarge
// records the real cause. With a limit of 65536 and 65000 bytes held, a piece of 1000 is refused
// whole.
size_t writeText(char* data, size_t size, size_t count, void* user)
{
    auto* sink = static_cast<TextSink*>(user);
    const size_t n = size * count;
    if (sink->body->size() + n > sink->maxBytes) {
        sink->tooLarge = true;
        return 0;
    }
    sink->body->append(data, n);
    return n;
}

int cancelOnly(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<const std::atomic<bool>*>(user)->load() ? 1 : 0;
}

// State of one download, shared by the write and progress callbacks on the transferring thread.
// cancel and progress point to the caller's objects, which must outlive the transfer.
struct FileSink
{
    int fd = -1;
    int64_t expected = 0;
    int64_t received = 0;
    bool tooLarge = false;
    bool writeFailed = false;
    QCryptographicHash hash { QCryptographicHash::Sha256 };
    const std::atomic<bool>* cancel = nullptr;
    const UpdateTransfer::Progress* progress = nullptr;
    Clock::time_point start = Clock::now();
    Clock::time_point lastReport {};
    // -1 differs from any count, so a first report with 0 bytes is not taken for a repetition.
    int64_t lastReported = -1;

    // Passes on the state unless nothing has changed or the last report is too recent; force skips
    // both tests, but not the one for an empty callback.
    void report(bool force)
    {
        const Clock::time_point now = Clock::now();
        if (!*progress || (received == lastReported && !force))
            return;
        if (!force && now - lastReport < std::chrono::milliseconds(g_progressIntervalMs.load()))
            return;
        const double seconds = std::chrono::duration<double>(now - start).count();
        // Average since the sink was made, not the current rate: 1000000 bytes after 0.5 s give
        // 2000000. Below a millisecond the byte count itself is used, to avoid dividing by almost
        // zero.
        const int64_t speed = seconds > 0.001 ? static_cast<int64_t>(received / seconds) : received;
        lastReport = now;
        lastReported = received;
        (*progress)(expected, received, speed);
    }
};

size_t writeFile(char* data, size_t size, size_t count, void* user)
{
    auto* sink = static_cast<FileSink*>(user);
    const size_t n = size * count;
    // Tested before writing, so the file never grows beyond the announced size: with 1000 expected
    // and 900 received, a piece of 200 is refused.
    if (sink->received + static_cast<int64_t>(n) > sink->expected) {
        sink->tooLarge = true;
        return 0;
    }
    size_t done = 0;
    // write may take only part of the data, so the rest is offered again.
    while (done < n) {
        const ssize_t w = ::write(sink->fd, data + done, n - done);
        if (w <= 0) {
            sink->writeFailed = true;
            return 0;
        }
        done += static_cast<size_t>(w);
    }
    // Hashed and counted only after the whole piece is written, so digest and count describe the
    // file's contents.
    sink->hash.addData(data, static_cast<int>(n));
    sink->received += static_cast<int64_t>(n);
    return n;
}

int downloadProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto* sink = static_cast<FileSink*>(user);
    if (sink->cancel->load())
        return 1;
    sink->report(false);
    return 0;
}

} // namespace

std::string UpdateTransfer::escape(const std::string& text)
{
    globalInit();
    // Escapes for use in a query: "1.2 beta" becomes "1.2%20beta".
    char* out = curl_easy_escape(nullptr, text.c_str(), static_cast<int>(text.size()));
    std::string result = out ? out : "";
    curl_free(out);
    return result;
}

bool UpdateTransfer::allowedUrl(const std::string& url, std::string& error)
{
    CurlUrl u;
    // Without extra flags curl's parser rejects a text that has no scheme. Using it here means
    // that the check and the transfer read the host name in the same way.
    if (!u.h || curl_url_set(u.h, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        error = "not a URL: " + url;
        return false;
    }
    const std::string scheme = u.part(CURLUPART_SCHEME);
    const std::string host = u.part(CURLUPART_HOST);
    if (scheme == "https")
        return true;
    // Whole names are compared, so a longer name that merely starts with "localhost" does not
    // pass. curl keeps the brackets around an IPv6 address.
    if (scheme == "http" && (host == "127.0.0.1" || host == "[::1]" || host == "localhost"))
        return true;
    error = "refused: not https: " + url;
    return false;
}

bool UpdateTransfer::resolve(
    const std::string& base, const std::string& reference, std::string& url, std::string& error)
{
    CurlUrl u;
    // Setting a URL on a handle that already holds one resolves it as a reference:
    // "/update/package" keeps the base's scheme and host and replaces its path and query.
    if (!u.h || curl_url_set(u.h, CURLUPART_URL, base.c_str(), 0) != CURLUE_OK
        || curl_url_set(u.h, CURLUPART_URL, reference.c_str(), 0) != CURLUE_OK) {
        error = "not a URL: " + reference;
        return false;
    }
    url = u.part(CURLUPART_URL);
    // The check is made on the result, since an absolute reference replaces the base's scheme and
    // host.
    return allowedUrl(url, error);
}

bool UpdateTransfer::fetchText(
    const std::string& url, size_t maxBytes, const std::atomic<bool>& cancel, std::string& body, std::string& error)
{
    if (!allowedUrl(url, error))
        return false;
    EasyPtr easy = newEasy(url);
    if (!easy) {
        error = "no transfer handle";
        return false;
    }
    // Cleared so that the size limit counts this answer alone. After a failure body may hold part
    // of an answer.
    body.clear();
    TextSink sink { &body, maxBytes };
    CURL* e = easy.get();
    curl_easy_setopt(e, CURLOPT_TIMEOUT, kTextTimeoutSeconds);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, writeText);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, cancelOnly);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(&cancel));
    const CURLcode rc = curl_easy_perform(e);
    long status = 0;
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
    if (sink.tooLarge) {
        error = "answer too large";
        return false;
    }
    if (rc != CURLE_OK) {
        error = rc == CURLE_ABORTED_BY_CALLBACK ? "canceled" : curl_easy_strerror(rc);
        return false;
    }
    // curl counts an answer such as 404 as a successful transfer, so the status needs its own
    // test.
    if (status != 200) {
        error = "HTTP status " + std::to_string(status);
        return false;
    }
    return true;
}

bool UpdateTransfer::download(const std::string& url, const std::string& path, int64_t expectedSize,
    const std::atomic<bool>& cancel, const Progress& progress, std::string& sha256Hex, bool& canceled,
    std::string& error)
{
    canceled = false;
    if (!allowedUrl(url, error))
        return false;
    ::unlink(path.c_str());
    FileSink sink;
    // The old file has been removed above and O_EXCL insists on a new one, so the data cannot land
    // in a file or link that appeared in between.
    sink.fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (sink.fd < 0) {
        error = "cannot create " + path;
        return false;
    }
    sink.expected = expectedSize;
    sink.cancel = &cancel;
    sink.progress = &progress;
    EasyPtr easy = newEasy(url);
    // Stands when no handle could be made; that case then runs through the same close and ends at
    // the test of rc below.
    CURLcode rc = CURLE_FAILED_INIT;
    long status = 0;
    if (easy) {
        CURL* e = easy.get();
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, kLowSpeedSeconds);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, writeFile);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &sink);
        curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, downloadProgress);
        curl_easy_setopt(e, CURLOPT_XFERINFODATA, &sink);
        rc = curl_easy_perform(e);
        curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
    }
    // Closed ahead of every return below. close may report a write error that was delayed until
    // now, so its result counts.
    const bool closed = ::close(sink.fd) == 0;
    if (rc == CURLE_ABORTED_BY_CALLBACK && cancel.load()) {
        canceled = true;
        error = "canceled";
        return false;
    }
    // Size and write failures come before rc, because curl reports both just as a failed write.
    if (sink.tooLarge) {
        error = "package larger than announced";
        return false;
    }
    if (sink.writeFailed || !closed) {
        error = "cannot write " + path;
        return false;
    }
    if (rc != CURLE_OK) {
        error = curl_easy_strerror(rc);
        return false;
    }
    if (status != 200) {
        error = "HTTP status " + std::to_string(status);
        return false;
    }
    if (sink.received != expectedSize) {
        error = "package size " + std::to_string(sink.received) + " instead of " + std::to_string(expectedSize);
        return false;
    }
    // Forced, so that the receiver sees the final byte count even if the last regular report was
    // held back.
    sink.report(true);
    sha256Hex = sink.hash.result().toHex().toStdString();
    return true;
}

// Reads in pieces, so the file need not fit into memory. A link as the last path component is
// refused. size may hold a partial count after a read error; sha256Hex is set only on success.
bool UpdateTransfer::fileDigest(const std::string& path, std::string& sha256Hex, int64_t& size)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    char buffer[65536];
    size = 0;
    ssize_t n = 0;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) {
        hash.addData(buffer, static_cast<int>(n));
        size += n;
    }
    ::close(fd);
    if (n < 0)
        return false;
    sha256Hex = hash.result().toHex().toStdString();
    return true;
}

void UpdateTransfer::setProgressIntervalMs(int ms)
{
    // Negative values become 0, which reports at each progress call that brings new bytes.
    g_progressIntervalMs = ms < 0 ? 0 : ms;
}

} // namespace browla
