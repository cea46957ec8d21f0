#pragma once
#include <cstddef>
#include <map>
#include <string>

typedef void CURL;
struct curl_slist;

// One blocking HTTP GET or POST at a time over libcurl. Every call makes and frees its own transfer handle.
// Results are libcurl's codes (0 for a completed transfer, whatever its status); the status is responseCode().
class CHttpClient
{
public:
    using Headers = std::map<std::string, std::string>;

    CHttpClient();

    int Get(const std::string& url, Headers headers, std::string& response);
    int Post(const std::string& url, Headers headers, const std::string& body, std::string& response);
    // As Get and Post, trusting the certificate authorities of caPath when it is given.
    int Gets(const std::string& url, Headers headers, std::string& response, const char* caPath = nullptr);
    int Posts(const std::string& url, Headers headers, const std::string& body, std::string& response,
        const char* caPath = nullptr);

    // The largest body kept (TransferLimits::AnswerBodyCap unless set; 0 for none). A bigger answer ends the
    // transfer with a write error or CURLE_FILESIZE_EXCEEDED and an empty response.
    void setMaxBodyBytes(size_t bytes);
    void SetDebug(bool debug);
    void SetConnectTimeOut(int seconds);
    void setTimeOut(int seconds);

    // HTTP status of the last transfer (0 when no answer arrived).
    long responseCode() const { return m_responseCode; }
    int connectTimeOut() const { return m_connectTimeOut; }
    int timeOut() const { return m_timeOut; }

private:
    int perform(
        const std::string& url, Headers& headers, const std::string* body, std::string& response, const char* caPath);

    bool m_debug = false;
    int m_connectTimeOut = 3;
    int m_timeOut = 3;
    long m_responseCode = 200;
    size_t m_maxBodyBytes;
};

// Puts one "name:value" line per header on the handle, in name order; false for a null handle or list target.
// The list is handed out in *list and must outlive the transfer (free it with curl_slist_free_all afterwards).
bool FillCurlHeaderImpl(CURL* curl, const CHttpClient::Headers& headers, curl_slist** list);
