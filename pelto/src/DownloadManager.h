#pragma once
#include "IDownloader.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace pelto {

class EventLoop;

// The process-wide download queue on the five-thread pool "downloadMainLoop". Each URL in flight has an id;
// a second request for it joins the running transfer and is answered too (a different target gets a copy).
// stopAll() aborts the transfers in flight at the time of the call; later ones run normally.
// A request may name the digest its file must have: the file is digested once (digestOf) for all its waiters, a
// waiter whose digest differs fails with kDigestMismatch, and a target no waiter took is removed again.
class DownloadManager
{
public:
    using SuccessFunc = std::function<void()>;
    using ErrorFunc = std::function<void(int)>;
    using ProgressFunc = IDownloader::ProgressFunc;
    using DigestFunc = std::function<std::string(const std::string& path)>;

    static constexpr int kDigestMismatch = -4;

    static DownloadManager* getInstance();

    int download(const std::string& url, const std::string& path, SuccessFunc onSuccess, ErrorFunc onError,
        ProgressFunc onProgress, int timeout, std::string digest = {}, DigestFunc digestOf = {});
    int GetId(const std::string& url);
    void stopAll();

    int addFile(const std::string& url); // registers the URL under a new id (caller holds no lock)
    void removeFile(const std::string& url);

private:
    struct Waiter
    {
        std::string path;
        SuccessFunc onSuccess;
        ErrorFunc onError;
        ProgressFunc onProgress;
        std::string digest; // empty: any file
        DigestFunc digestOf;
        bool cancelled = false; // its progress function answered false
    };
    struct Transfer
    {
        int id = 0;
        unsigned stopGeneration = 0;
        std::vector<Waiter> waiters;
    };

    DownloadManager();
    int addFileLocked(const std::string& url);
    void run(const std::string& url, std::shared_ptr<Transfer> transfer, int timeout);
    bool progress(const std::shared_ptr<Transfer>& transfer, double total, double received);
    void answer(const std::shared_ptr<Transfer>& transfer, int result);

    std::mutex m_mutex;
    std::atomic<unsigned> m_stopGeneration { 0 };
    std::map<std::string, std::shared_ptr<Transfer>> m_inFlight;
    int m_lastId = 0;
    EventLoop* m_loop = nullptr;
};

} // namespace pelto
