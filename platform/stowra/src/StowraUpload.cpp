/*
 * Loads a whole local file into memory and posts it in one blocking libcurl transfer. The write
 * callback gathers the reply in a string, and the reply or a failure text then goes through one
 * bounded copy into the caller's buffer.
 */
#include "stowra/StowraUpload.h"

#include <curl/curl.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>

namespace {

const long kConnectTimeoutSeconds = 10;
const long kTransferTimeoutSeconds = 300;

// libcurl may call this several times for one reply, hence the append; returning a count other
// than the one received would abort the transfer.
size_t appendBody(char* data, size_t size, size_t count, void* target)
{
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

// With the text "hello", a size of 5 copies all five bytes and adds no terminator, while a size of
// 6 puts a zero at index 5.
void fillAnswer(const std::string& text, char* answer, int answerSize)
{
    if (!answer || answerSize <= 0)
        return;
    const size_t room = size_t(answerSize);
    const size_t n = text.size() < room ? text.size() : room;
    std::memcpy(answer, text.data(), n);
    if (n < room)
        answer[n] = '\0';
}

std::string setting(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool readFile(const char* path, std::string& contents)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    contents.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // An empty file counts as read; only an I/O error on the stream fails here.
    return !in.bad();
}

} // namespace

extern "C" int upload_qiniu(const char* localPath, const char* serverName, char* answer, int answerSize)
{
    static std::once_flag curlInit;
    std::call_once(curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    const std::string endpoint = setting("STOWRA_UPLOAD_URL");
    if (endpoint.empty()) {
        fillAnswer("no upload endpoint configured", answer, answerSize);
        return -1;
    }
    std::string contents;
    if (!localPath || !readFile(localPath, contents)) {
        fillAnswer("cannot read the local file", answer, answerSize);
        return -1;
    }
    CURL* curl = curl_easy_init();
    if (!curl) {
        fillAnswer("cannot start the transfer", answer, answerSize);
        return -1;
    }
    char* key = curl_easy_escape(curl, serverName ? serverName : "", 0);
    const std::string url
        = endpoint + (endpoint.find('?') == std::string::npos ? "?" : "&") + "key=" + (key ? key : "");
    curl_free(key);

    std::string reply;
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/octet-stream");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    // libcurl keeps this pointer without copying, so contents must stay unchanged until the
    // transfer ends. The explicit size lets zero bytes in the file through.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, contents.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(contents.size()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
    // Keeps libcurl from using signals for timeouts, which would disturb a program with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    const std::string caFile = setting("STOWRA_CA_FILE");
    if (!caFile.empty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, kTransferTimeoutSeconds);

    const CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);

    // An HTTP error such as 404 is not a libcurl failure here: its status and reply body go back
    // to the caller.
    if (code != CURLE_OK || status == 0) {
        fillAnswer(curl_easy_strerror(code), answer, answerSize);
        return -1;
    }
    fillAnswer(reply, answer, answerSize);
    return int(status);
}
