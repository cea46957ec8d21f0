/*
 * Runs downloads on a thread pool so that calls for one URL share a single transfer. download()
 * either adds a waiter to the transfer in flight or registers a new one and posts run(), which
 * fetches into the first waiter's path, takes the URL off the map and lets answer() check, copy
 * and report. m_mutex guards the map and the waiters of a transfer in flight, and is not held
 * while callers' functions run.
 */
#include "DownloadManager.h"

#include "Downloader.h"
#include "EventLoop.h"

#include <curl/curl.h>

#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace pelto {
namespace {

// A copy of a completed download for another target, replacing it in one step.
int copyOnto(const std::string& from, const std::string& to)
{
    // The temporary sits beside the target, so the rename stays within one folder and the target
    // never shows a half-written copy.
    const std::string temporary = Downloader::temporaryPathFor(to);
    std::error_code ec;
    fs::copy_file(from, temporary, fs::copy_options::overwrite_existing, ec);
    if (!ec)
        fs::rename(temporary, to, ec);
    if (ec) {
        // remove() overwrites ec, so a failure is reported as the fixed -3 that Downloader also
        // gives for a target it cannot replace.
        fs::remove(temporary, ec);
        return -3;
    }
    return 0;
}

} // namespace

DownloadManager* DownloadManager::getInstance()
{
    // Never deleted, so pool threads can still use it while the process exits.
    static DownloadManager* instance = new DownloadManager;
    return instance;
}

DownloadManager::DownloadManager()
    : m_loop(new EventLoop("downloadMainLoop", 5))
{ }

int DownloadManager::download(const std::string& url, const std::string& path, SuccessFunc onSuccess, ErrorFunc onError,
    ProgressFunc onProgress, int timeout, std::string digest, DigestFunc digestOf)
{
    Waiter waiter { path, std::move(onSuccess), std::move(onError), std::move(onProgress), std::move(digest),
        std::move(digestOf) };
    std::shared_ptr<Transfer> transfer;
    {
        // The in-flight check and the registration form one step, so two calls never start two transfers.
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_inFlight.find(url);
        if (it != m_inFlight.end()) {
            // A joiner gets the id of the running transfer; its own timeout is not used, as the
            // limit was handed to run() by the call that started it.
            it->second->waiters.push_back(std::move(waiter));
            return it->second->id;
        }
        addFileLocked(url);
        transfer = m_inFlight[url];
        transfer->waiters.push_back(std::move(waiter));
    }
    const int id = transfer->id;
    m_loop->Post([this, url, transfer, timeout] { run(url, transfer, timeout); }, PARALLEL);
    return id;
}

int DownloadManager::GetId(const std::string& url)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_inFlight.find(url);
    return it == m_inFlight.end() ? -1 : it->second->id;
}

void DownloadManager::stopAll()
{
    // A transfer registered at generation 0 sees 1 here and is aborted at its next progress call;
    // one registered afterwards takes 1 and runs on.
    ++m_stopGeneration;
}

int DownloadManager::addFile(const std::string& url)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return addFileLocked(url);
}

// The caller holds m_mutex, as download() does; std::mutex is not recursive, so locking it again
// here would deadlock.
int DownloadManager::addFileLocked(const std::string& url)
{
    auto transfer = std::make_shared<Transfer>();
    transfer->id = ++m_lastId;
    transfer->stopGeneration = m_stopGeneration;
    m_inFlight[url] = transfer;
    return transfer->id;
}

void DownloadManager::removeFile(const std::string& url)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_inFlight.erase(url);
}

bool DownloadManager::progress(const std::shared_ptr<Transfer>& transfer, double total, double received)
{
    if (m_stopGeneration != transfer->stopGeneration)
        return false;
    std::vector<std::pair<std::size_t, ProgressFunc>> asks;
    {
        // The functions are copied under the lock and called without it, so a progress function
        // may itself call download() or GetId().
        std::lock_guard<std::mutex> lock(m_mutex);
        for (std::size_t i = 0; i < transfer->waiters.size(); ++i) {
            if (!transfer->waiters[i].cancelled)
                asks.emplace_back(i, transfer->waiters[i].onProgress);
        }
    }
    if (asks.empty())
        return false;
    std::vector<std::size_t> declined;
    for (const auto& [index, ask] : asks) {
        if (ask && !ask(total, received))
            declined.push_back(index);
    }
    if (declined.empty())
        return true;
    // The shared transfer goes on while one of its waiters still wants it.
    std::lock_guard<std::mutex> lock(m_mutex);
    // Waiters are only appended, so the indices still fit after the unlocked calls; one that
    // joined meanwhile is not cancelled and keeps the transfer going.
    for (std::size_t index : declined)
        transfer->waiters[index].cancelled = true;
    for (const Waiter& w : transfer->waiters) {
        if (!w.cancelled)
            return true;
    }
    return false;
}

void DownloadManager::run(const std::string& url, std::shared_ptr<Transfer> transfer, int timeout)
{
    std::string target;
    {
        // A joiner may grow the vector at this moment, so even the first path is read under the
        // lock.
        std::lock_guard<std::mutex> lock(m_mutex);
        target = transfer->waiters.front().path;
    }
    Downloader downloader;
    const int result = downloader.download(
        url, target, [this, transfer](double total, double received) { return progress(transfer, total, received); },
        timeout);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_inFlight.find(url);
        // After removeFile() the URL may already belong to a newer transfer, which must stay
        // registered.
        if (it != m_inFlight.end() && it->second == transfer)
            m_inFlight.erase(it);
    }
    answer(transfer, result);
}

void DownloadManager::answer(const std::shared_ptr<Transfer>& transfer, int result)
{
    // No waiter joins once the URL has left the map.
    const std::vector<Waiter> waiters = transfer->waiters;
    const std::string& source = waiters.front().path;
    // Suppose the file's digest is "aa" and the waiters are A wanting "aa", B wanting none and C
    // wanting "bb": the results become 0, 0 and -4, B gets a copy, and C's path is removed.
    std::vector<int> results(waiters.size(), result);
    if (result == 0) {
        // Every answer is true of the file it names: the file is digested once, copied only for waiters it
        // satisfies, and a target that only waiters of another digest named is removed once all copies are made.
        std::string actual;
        bool digested = false;
        std::set<std::string> taken;
        std::set<std::string> refused;
        for (std::size_t i = 0; i < waiters.size(); ++i) {
            const Waiter& w = waiters[i];
            if (w.cancelled) {
                results[i] = CURLE_ABORTED_BY_CALLBACK;
                continue;
            }
            if (!w.digest.empty()) {
                if (!digested) {
                    for (const Waiter& d : waiters) {
                        // The first waiter with a digest function serves all; if none has one,
                        // actual stays empty and each digest asked for fails.
                        if (d.digestOf) {
                            actual = d.digestOf(source);
                            break;
                        }
                    }
                    digested = true;
                }
                if (actual != w.digest) {
                    results[i] = kDigestMismatch;
                    refused.insert(w.path);
                    continue;
                }
            }
            if (w.path != source)
                results[i] = copyOnto(source, w.path);
            taken.insert(w.path);
        }
        // Removal waits for the loop above because a refused path may be the source that later
        // waiters are copied from.
        for (const std::string& path : refused) {
            std::error_code ec;
            if (!taken.count(path))
                fs::remove(path, ec);
        }
    }
    // Answers go out in joining order on the pool thread, after the files are settled; a callback
    // asking for the same URL starts a new transfer.
    for (std::size_t i = 0; i < waiters.size(); ++i) {
        if (results[i] == 0) {
            if (waiters[i].onSuccess)
                waiters[i].onSuccess();
        } else if (waiters[i].onError) {
            waiters[i].onError(results[i]);
        }
    }
}

} // namespace pelto
