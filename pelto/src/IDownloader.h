#pragma once
#include <functional>
#include <string>

namespace pelto {

// One HTTP(S) transfer into a file: written to a temporary file next to the target and moved onto the target
// only when complete. Results: 0 done; -1 no temporary file; 2 no transfer handle; -2 no byte written;
// an HTTP status of 400 or more; libcurl's code on a transfer error (its "unsupported protocol" for an address
// other than https or loopback http, refused before anything is written); -3 the target cannot be replaced.
class IDownloader
{
public:
    using ProgressFunc = std::function<bool(double total, double received)>; // false aborts

    virtual ~IDownloader() = default;
    virtual int download(const std::string& url, const std::string& path, ProgressFunc progress, int timeout) = 0;
    virtual int download(const std::string& url, const std::string& path, ProgressFunc progress) = 0;

    static IDownloader* createDownloader(); // owned by the caller, freed with releaseDownloader
    void releaseDownloader();
    static void releaseDownloader(IDownloader* downloader); // nothing for a null downloader
};

} // namespace pelto
