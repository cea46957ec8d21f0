/*
 * Runs HTTP requests over libcurl, blocking the caller until each one ends. The public request
 * methods differ only in the body and certificate file they hand to perform, which configures a
 * handle, runs it and records the status. Received bytes pass through onWrite into the caller's
 * string, with a Sink on perform's stack carrying the size cap. Limits and timeouts set on the
 * object apply from the next request on.
 */
#include "CHttpClient.h"

#include "TransferLimits.h"

#include <curl/curl.h>

#include <mutex>

namespace {

// The once_flag makes libcurl's global setup run a single time, even when several threads make
// their first request together.
void ensureCurlInitialised()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Sink
{
    std::string* body;
    size_t cap;
    bool overflowed = false;
};

// Any result other than the offered byte count makes libcurl abort. With a cap of 10 and 8 bytes
// kept, a chunk of 2 is taken, while a chunk of 3 would make 11 and is dropped whole.
size_t onWrite(char* data, size_t size, size_t count, void* target)
{
    if (!data || !target)
        return size_t(-1);
    Sink* sink = static_cast<Sink*>(target);
    const size_t n = size * count;
    if (sink->cap > 0 && sink->body->size() + n > sink->cap) {
        // Ends the transfer with CURLE_WRITE_ERROR.
        sink->overflowed = true;
        return 0;
    }
    sink->body->append(data, n);
    return n;
}

int onDebug(CURL*, curl_infotype, char*, size_t, void*)
{
    return 0;
}

} // namespace

// curl_slist_append copies each line, so the temporary strings may go. An empty value gives
// "name:", which makes libcurl leave out its own header of that name.
bool FillCurlHeaderImpl(CURL* curl, const CHttpClient::Headers& headers, curl_slist** list)
{
    if (!curl || !list)
        return false;
    curl_slist* lines = nullptr;
    for (const auto& header : headers)
        lines = curl_slist_append(lines, (header.first + ":" + header.second).c_str());
    if (lines)
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, lines);
    *list = lines;
    return true;
}

CHttpClient::CHttpClient()
    : m_maxBodyBytes(size_t(TransferLimits::AnswerBodyCap))
{ }

int CHttpClient::Get(const std::string& url, Headers headers, std::string& response)
{
    return perform(url, headers, nullptr, response, nullptr);
}

int CHttpClient::Post(const std::string& url, Headers headers, const std::string& body, std::string& response)
{
    return perform(url, headers, &body, response, nullptr);
}

int CHttpClient::Gets(const std::string& url, Headers headers, std::string& response, const char* caPath)
{
    return perform(url, headers, nullptr, response, caPath);
}

int CHttpClient::Posts(
    const std::string& url, Headers headers, const std::string& body, std::string& response, const char* caPath)
{
    return perform(url, headers, &body, response, caPath);
}

void CHttpClient::setMaxBodyBytes(size_t bytes)
{
    m_maxBodyBytes = bytes;
}

void CHttpClient::SetDebug(bool debug)
{
    m_debug = debug;
}

void CHttpClient::SetConnectTimeOut(int seconds)
{
    if (seconds >= 0)
        m_connectTimeOut = seconds;
}

// A negative value is ignored; zero removes the overall time limit.
void CHttpClient::setTimeOut(int seconds)
{
    if (seconds >= 0)
        m_timeOut = seconds;
}

int CHttpClient::perform(
    const std::string& url, Headers& headers, const std::string* body, std::string& response, const char* caPath)
{
    ensureCurlInitialised();
    CURL* curl = curl_easy_init();
    if (!curl)
        return CURLE_FAILED_INIT;

    if (m_debug) {
        curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
        curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, onDebug);
    }
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // libcurl keeps only the pointer, so body must stay unchanged until the transfer ends.
    if (body) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // Sent as a C string: the body ends at its first zero byte.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body->c_str());
    }
    Sink sink { &response, m_maxBodyBytes };
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onWrite);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    // Refuses an answer by its announced length; onWrite catches one that announces none.
    if (m_maxBodyBytes > 0)
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(m_maxBodyBytes));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (caPath)
        curl_easy_setopt(curl, CURLOPT_CAINFO, caPath);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(m_connectTimeOut));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, long(m_timeOut));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, long(TransferLimits::LowSpeedBytesPerSecond));
    // Rounded up to whole seconds: 1500 ms gives 2, and 500 ms gives 1 rather than 0, which would
    // switch the check off.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long((TransferLimits::lowSpeedWindowMs() + 999) / 1000));
    curl_slist* headerList = nullptr;
    FillCurlHeaderImpl(curl, headers, &headerList);
    // A redirect is not followed: the caller gets the 3xx status and that answer's own body.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);

    const CURLcode code = curl_easy_perform(curl);
    if (sink.overflowed || code == CURLE_FILESIZE_EXCEEDED)
        response.clear(); // an answer that was cut is no answer
    // Must be read before the cleanup below, which ends the handle.
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    m_responseCode = status;
    curl_easy_cleanup(curl);
    curl_slist_free_all(headerList);
    return code;
}
