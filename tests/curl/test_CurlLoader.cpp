// libcurl's calls through the loader: options of every type and answers of every kind through real transfers.
#include "InheritedSockets.h"
#include "LocalServer.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// libcurl may deliver a body in several pieces, none of them null-terminated, so each is appended
// by length. Returning less than size * count would make the transfer fail with a write error.
size_t collect(char* data, size_t size, size_t count, void* to)
{
    static_cast<std::string*>(to)->append(data, size * count);
    return size * count;
}

// Gives an empty string when the file can't be opened.
std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

TEST(CurlLoader, OptionsOfEveryTypeReachTheTransfer)
{
    LocalServer server(LocalServer::Scheme::Https);
    // Sends back the body and the X-Probe header joined by a bar, so one answer shows that both
    // options arrived.
    server.setHandler("POST", "/echo", [](const LocalServer::Request& r) {
        LocalServer::Reply reply;
        const auto header = r.headers.find("X-Probe");
        reply.body = r.body + "|" + (header == r.headers.end() ? "" : header->second);
        reply.headers["Content-Type"] = "text/plain";
        return reply;
    });
    server.setReply("GET", "/slow", { 200, "late", {}, 5000 });
    ASSERT_TRUE(server.start());
    ASSERT_EQ(curl_global_init(CURL_GLOBAL_DEFAULT), CURLE_OK);
    std::string ca = readAll(server.caCertPath());
    // CURL_BLOB_COPY has libcurl keep its own copy of the certificate, so the string need not
    // outlive the setopt call.
    curl_blob caBlob { &ca[0], ca.size(), CURL_BLOB_COPY };

    CURL* curl = curl_easy_init();
    ASSERT_NE(curl, nullptr);
    const std::string url = server.baseUrl() + "/echo";
    const char body[] = "first part|not sent";
    // libcurl keeps the pointer to this list without copying it, so it may be freed only after the
    // last transfer that uses it.
    curl_slist* headers = curl_slist_append(nullptr, "X-Probe: header list");
    ASSERT_NE(headers, nullptr);
    std::string answer;
    // One option of each number range: object pointers, a function, curl_off_t, a blob, longs.
    EXPECT_EQ(curl_easy_setopt(curl, CURLOPT_URL, url.c_str()), CURLE_OK);
    // The body isn't copied either: the array has to stay alive until the transfer is done.
    EXPECT_EQ(curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body), CURLE_OK);
    // Ten bytes are just "first part", so the rest of the array must not show up in the answer.
    // The cast matters because the call is variadic: the argument has to be passed in the width
    // that is read.
    EXPECT_EQ(curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(10)), CURLE_OK);
    EXPECT_EQ(curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers), CURLE_OK);
    EXPECT_EQ(curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect), CURLE_OK);
    EXPECT_EQ(curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer), CURLE_OK);
    EXPECT_EQ(curl_easy_setopt(curl, CURLOPT_CAINFO_BLOB, &caBlob), CURLE_OK);
    EXPECT_EQ(curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L), CURLE_OK);
    EXPECT_EQ(curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 10000L), CURLE_OK);
    // CURLOPTTYPE_BLOB is 40000, which makes this option number 50001.
    EXPECT_EQ(curl_easy_setopt(curl, static_cast<CURLoption>(CURLOPTTYPE_BLOB + 10001), 0L), CURLE_UNKNOWN_OPTION)
        << "an option beyond every range is refused, its argument never read";
    ASSERT_EQ(curl_easy_perform(curl), CURLE_OK);
    EXPECT_EQ(answer, "first part|header list");

    long status = 0;
    curl_off_t sent = 0;
    // Will point into memory owned by the handle: it isn't freed here and is good only until the
    // handle is used again or cleaned up.
    char* type = nullptr;
    EXPECT_EQ(curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status), CURLE_OK);
    EXPECT_EQ(curl_easy_getinfo(curl, CURLINFO_SIZE_UPLOAD_T, &sent), CURLE_OK);
    EXPECT_EQ(curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type), CURLE_OK);
    EXPECT_EQ(status, 200);
    EXPECT_EQ(sent, 10);
    EXPECT_STREQ(type, "text/plain");

    // The time limit in milliseconds cuts a slow answer short.
    const std::string slow = server.baseUrl() + "/slow";
    curl_easy_setopt(curl, CURLOPT_URL, slow.c_str());
    // The handle keeps its options between transfers, so this is needed to turn the earlier POST
    // back into a GET.
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 200L);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(curl_easy_perform(curl), CURLE_OPERATION_TIMEDOUT);
    // The bound is far above 200 ms to allow for a busy machine, yet below the 10 s set earlier,
    // so the old limit can't pass for the new one.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
}

TEST(CurlLoader, UrlsEscapesAndErrorTexts)
{
    CURLU* url = curl_url();
    ASSERT_NE(url, nullptr);
    EXPECT_EQ(curl_url_set(url, CURLUPART_URL, "https://127.0.0.1:8443/a/b?x=1", 0), CURLUE_OK);
    char* host = nullptr;
    ASSERT_EQ(curl_url_get(url, CURLUPART_HOST, &host, 0), CURLUE_OK);
    EXPECT_STREQ(host, "127.0.0.1");
    // Strings handed out by curl_url_get and curl_easy_escape belong to the caller and go back
    // through curl_free.
    curl_free(host);
    curl_url_cleanup(url);

    CURL* curl = curl_easy_init();
    ASSERT_NE(curl, nullptr);
    // A length of 0 makes libcurl measure the string itself. The space becomes %20 and the
    // ampersand %26.
    char* escaped = curl_easy_escape(curl, "a b&c", 0);
    EXPECT_STREQ(escaped, "a%20b%26c");
    curl_free(escaped);
    curl_easy_cleanup(curl);
    EXPECT_STREQ(curl_easy_strerror(CURLE_OK), "No error");
}

// Every connection the loader's handles open is close-on-exec: a child process started meanwhile holds none.
TEST(CurlLoader, AChildProcessHoldsNoConnectionOfATransfer)
{
    LocalServer server;
    ASSERT_TRUE(server.start());
    ASSERT_EQ(curl_global_init(CURL_GLOBAL_DEFAULT), CURLE_OK);
    CURL* handle = curl_easy_init();
    ASSERT_NE(handle, nullptr);
    curl_easy_setopt(handle, CURLOPT_URL, (server.baseUrl() + "/").c_str());
    // The transfer stops once connected and sends no request, which leaves the connection open for
    // the child check below.
    curl_easy_setopt(handle, CURLOPT_CONNECT_ONLY, 1L);
    ASSERT_EQ(curl_easy_perform(handle), CURLE_OK);
    const std::set<std::string> connection = inherited::connectionsTo(static_cast<unsigned short>(server.port()));
    // Without this the loop would pass even if no connection had been found.
    ASSERT_FALSE(connection.empty());
    for (const std::string& inode : inherited::heldByAChild())
        EXPECT_EQ(connection.count(inode), 0u) << inode;
    // Comes last, since it closes the connection and a child started afterwards could not hold it
    // anyway.
    curl_easy_cleanup(handle);
}
