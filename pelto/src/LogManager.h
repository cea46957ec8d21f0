#pragma once
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace pelto {

class EventLoop;

// The process-wide log writer. Lines are queued and appended in batches on its own one-thread pool "logManager",
// in posting order, to <log folder>/<process kind>_Log_<start time>.log (0600); the first line sweeps this kind's
// files older than a week from the folder (0700). A link in the folder's or the file's place is refused. A file
// that would grow past 64 MiB (LUMO_LOG_MAX_BYTES) moves aside to ".1.log" and a new one starts; lines beyond
// 4 MiB queued are dropped and counted in one line written after them.
class LogManager
{
public:
    static LogManager* getInstance();

    bool writeLogToFile(const std::string& line); // queues the line (false only without a pool)
    void initTimeAndFilePath(); // on the pool, once per file

    std::string logFilePath() const; // the current file; empty before the first line
    void waitIdle(); // returns once every line posted before it is handled
    void restart(); // the next line starts a new file (sweep, start time, path)

    static std::string prefixForProcessType(int type);

private:
    LogManager();
    void enqueue(const std::string& line); // an empty text marks a restart
    void drain(); // on the pool: writes what is queued
    void writeBatch(const std::string* lines, std::size_t count);

    EventLoop* m_loop = nullptr;
    std::mutex m_queueMutex; // guards the queue and its counts
    std::vector<std::string> m_queue;
    std::size_t m_queuedBytes = 0;
    bool m_drainPosted = false;
    unsigned long long m_dropped = 0;
    mutable std::mutex m_mutex; // guards the texts below for readers off the pool
    bool m_initialized = false;
    bool m_refused = false; // the log folder is a link or no folder
    std::string m_folder;
    std::string m_filePath;
    std::string m_startTime;
};

} // namespace pelto
