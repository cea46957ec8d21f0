#pragma once
#include "IDownloader.h"

#include <cstdio>
#include <ctime>
#include <string>

namespace pelto {

// libcurl transfer into "<target><unix seconds>_<pid>_<n>.downloading", renamed onto the target when complete.
// Peer and host are always verified; only https, and plain http of a loopback host, are fetched (libcurl's
// "unsupported protocol" for any other address, before anything is connected or written).
class Downloader : public IDownloader
{
public:
    Downloader() = default;
    ~Downloader() override;

    int download(const std::string& url, const std::string& path, ProgressFunc progress, int timeout) override;
    int download(const std::string& url, const std::string& path, ProgressFunc progress) override;

    // Process-wide settings: a CA bundle in place of the system's (tests), and libcurl's trace on stderr (by
    // default as the log's echo: with LUMO_LOG_ECHO=1, or in debug builds).
    static void setCaFile(const std::string& path);
    static void setVerbose(bool on);

    static std::string temporaryPathFor(const std::string& target);
    // Creates a new temporary file for target (never through a link); null when it cannot.
    static std::FILE* openTemporary(const std::string& target, std::string& temporaryPath);

private:
    int run(const std::string& url, const std::string& path, ProgressFunc progress, int timeout);
    void closeFile();
    void removeTemporary();

    static int onProgress(void* self, long long total, long long received, long long, long long);

    std::time_t m_startTime = 0;
    std::FILE* m_file = nullptr;
    std::string m_path;
    std::string m_suffix;
    std::string m_temporaryPath;
    ProgressFunc m_progress;
};

} // namespace pelto
