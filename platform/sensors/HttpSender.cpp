/*
 * Posts a JSON array as an encoded batch and reports whether the server took it. The CA file and
 * the timeout are shared by all senders and guarded by one mutex; the URL and the last status
 * belong to each sender. Send copies the settings first, so a change applies from the next call
 * on.
 */
#include "HttpSender.h"

#include "BatchCodec.h"

#include <curl/curl.h>

namespace sensors_analytics {
namespace {

// Never destroyed: a send on another thread may read them while static objects are torn down.
std::mutex& settingsMutex()
{
    static auto* m = new std::mutex;
    return *m;
}

std::string& caFile()
{
    static auto* path = new std::string;
    return *path;
}

long& timeoutMs()
{
    // A plain long has no destructor, so it needs no heap object to outlive the teardown.
    static long ms = 15000;
    return ms;
}

std::size_t discard(char*, std::size_t size, std::size_t count, void*)
{
    // Any other count would make libcurl abort the transfer with a write error.
    return size * count;
}

} // namespace

HttpSender::HttpSender(std::string serverUrl)
    : m_serverUrl(std::move(serverUrl))
{
    // No libcurl call here: the kit starts with the renderer, long before its first batch. The loader initialises
    // libcurl on the first transfer.
}

void HttpSender::SetCaFile(const std::string& path)
{
    std::lock_guard<std::mutex> lock(settingsMutex());
    caFile() = path;
}

void HttpSender::SetTimeoutMs(long ms)
{
    std::lock_guard<std::mutex> lock(settingsMutex());
    timeoutMs() = ms;
}

bool HttpSender::Send(const std::string& jsonArray)
{
    // Stays 0 when no response was completed, so an earlier status is not mistaken for this one.
    m_lastStatus = 0;
    if (m_serverUrl.empty())
        return false;
    std::string ca;
    long timeout = 0;
    {
        // Held for the copy only; a slow transfer does not block the setters.
        std::lock_guard<std::mutex> lock(settingsMutex());
        ca = caFile();
        timeout = timeoutMs();
    }
    CURL* curl = curl_easy_init();
    if (!curl)
        return false;
    const std::string body = BatchCodec::Encode(jsonArray);
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded");
    curl_easy_setopt(curl, CURLOPT_URL, m_serverUrl.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!ca.empty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, ca.c_str());
    // Keeps libcurl from using signals for timeouts, which are unsuitable in a multi-threaded
    // process.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // libcurl keeps only the pointer, so body must live until the transfer is done, as must
    // headers.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    // Without a callback libcurl would write the response to stdout.
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &discard);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeout);
    const CURLcode result = curl_easy_perform(curl);
    long status = 0;
    if (result == CURLE_OK)
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    m_lastStatus = static_cast<int>(status);
    // Other success codes, such as 204, count as a failure too.
    return result == CURLE_OK && status == 200;
}

} // namespace sensors_analytics
