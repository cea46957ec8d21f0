// Without the library every call fails as libcurl documents its failures, after one line on standard error.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

TEST(CurlMissing, EveryCallFailsAndOneLineSaysWhy)
{
    // Starts before the first curl call, because the message may come with any of them and has to
    // be counted.
    testing::internal::CaptureStderr();
    EXPECT_EQ(curl_global_init(CURL_GLOBAL_DEFAULT), CURLE_FAILED_INIT);
    EXPECT_EQ(curl_easy_init(), nullptr);
    EXPECT_EQ(curl_easy_setopt(nullptr, CURLOPT_URL, "http://127.0.0.1/"), CURLE_FAILED_INIT);
    EXPECT_EQ(curl_easy_perform(nullptr), CURLE_FAILED_INIT);
    long status = 0;
    EXPECT_EQ(curl_easy_getinfo(nullptr, CURLINFO_RESPONSE_CODE, &status), CURLE_FAILED_INIT);
    EXPECT_EQ(curl_slist_append(nullptr, "X: y"), nullptr);
    EXPECT_EQ(curl_url(), nullptr);
    // The URL functions have an error enum of their own, so the null handle is reported as
    // CURLUE_BAD_HANDLE and not as CURLE_FAILED_INIT.
    EXPECT_EQ(curl_url_set(nullptr, CURLUPART_URL, "http://127.0.0.1/", 0), CURLUE_BAD_HANDLE);
    char* part = nullptr;
    EXPECT_EQ(curl_url_get(nullptr, CURLUPART_HOST, &part, 0), CURLUE_BAD_HANDLE);
    EXPECT_EQ(curl_easy_escape(nullptr, "a b", 0), nullptr);
    EXPECT_NE(curl_easy_strerror(CURLE_FAILED_INIT), nullptr);
    // These return nothing; they need only survive a null argument. They run before the capture
    // ends, so a line printed by one of them would break the count.
    curl_easy_cleanup(nullptr);
    curl_slist_free_all(nullptr);
    curl_url_cleanup(nullptr);
    curl_free(nullptr);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("libcurl-missing-for-tests.so.0"), std::string::npos) << said;
}
