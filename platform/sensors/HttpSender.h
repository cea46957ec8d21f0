#pragma once
#include <atomic>
#include <mutex>
#include <string>

namespace sensors_analytics {

// POSTs one encoded batch to the collector with libcurl, verifying peer and host. Send() is true only for a
// 200 answer; LastStatus() is the last HTTP status, 0 when no answer came.
class HttpSender
{
public:
    explicit HttpSender(std::string serverUrl);

    bool Send(const std::string& jsonArray);
    int LastStatus() const { return m_lastStatus; }
    const std::string& ServerUrl() const { return m_serverUrl; }

    // Process-wide settings read at every send: a CA bundle in place of the system's, and the time limit.
    static void SetCaFile(const std::string& path);
    static void SetTimeoutMs(long timeoutMs);

private:
    std::string m_serverUrl;
    std::atomic<int> m_lastStatus { 0 };
};

} // namespace sensors_analytics
