#pragma once
#include "HttpSender.h"

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace sensors_analytics {

struct ConsumerOptions
{
    std::string stagingFile; // unsent records, one JSON record a line, in "<stagingFile>.<pid>" per process
    std::string serverUrl;
    std::size_t maxStaged = 100;
    std::size_t maxRecordBytes = 256 * 1024; // a longer record is refused
    std::size_t maxStagedBytes = 4 * 1024 * 1024; // records waiting (sent ones on the wire included)
};

// The kit's record queue. Records wait in memory and in the process's staging file (so they outlive the process)
// until a batch carrying them was accepted by the collector; a new process gathers those of ended ones once. When
// more than maxStaged records or maxStagedBytes wait, the oldest go. The staging files (0600), their ".tmp" and the
// gathering's ".lock" are never opened through a link.
class Consumer
{
public:
    explicit Consumer(const ConsumerOptions& options);
    virtual ~Consumer();
    Consumer(const Consumer&) = delete;
    Consumer& operator=(const Consumer&) = delete;

    void Add(const std::string& record);
    void LoadStaged(); // takes the records a former run left in the staging file (once)
    // Sends the partSize oldest records as one batch; a failed batch goes back to the queue unless dropFailed.
    virtual bool FlushPart(std::size_t partSize, bool dropFailed);
    bool Flush(); // batches of 30 until the queue is empty or a batch fails

    std::size_t QueuedCount() const;
    std::vector<std::string> QueuedRecords() const;
    HttpSender& Sender() { return m_sender; }
    std::size_t MaxStaged() const { return m_options.maxStaged; }
    const std::string& StagingFile() const { return m_ownFile; } // this process's

protected:
    // With m_queueMutex held: the oldest n records leave the queue but stay staged until FinishBatchLocked.
    std::vector<std::string> TakeBatchLocked(std::size_t n);
    // With m_queueMutex held: the batch goes back to the front in its order; when room is short its newest stay.
    void PutBackLocked(const std::vector<std::string>& batch);
    void FinishBatchLocked();
    static std::string JoinBatch(const std::vector<std::string>& batch);

    std::mutex m_sendMutex; // one batch on the wire at a time
    mutable std::mutex m_queueMutex;
    std::deque<std::string> m_queue;

private:
    void ReadStaged(int fd, std::deque<std::string>& staged, std::size_t& stagedBytes, std::size_t& refused);
    bool PersistLocked(); // answers whether the file holds the queue now
    bool TrimLocked(); // drops the oldest beyond the limits; answers whether one went
    void NoteDroppedLocked(const char* why, std::size_t bytes);

    std::size_t m_queuedBytes = 0; // of m_queue, one line end per record included
    bool m_droppedNoted = false;
    bool m_refusedNoted = false;
    ConsumerOptions m_options;
    HttpSender m_sender;
    const std::string m_ownFile;
    std::vector<std::string> m_inFlight;
    std::size_t m_inFlightBytes = 0;
    bool m_stagedLoaded = false;
};

} // namespace sensors_analytics
