#pragma once
#include <mutex>
#include <string>

namespace pelto {

class EventLoop;

// The process-wide log writer. Lines are appended on its own one-thread pool "logManager", in posting order,
// to <log folder>/<process kind>_Log_<start time>.log (0600); the first line sweeps this kind's files older than
// a week from the folder (0700). A link in the folder's or the file's place is refused.
class LogManager
{
public:
    static LogManager* getInstance();

    bool writeLogToFile(const std::string& line);
    void initTimeAndFilePath(); // on the pool, once per file

    std::string logFilePath() const; // the current file; empty before the first line
    void waitIdle(); // returns once every line posted before it is handled
    void restart(); // the next line starts a new file (sweep, start time, path)

    static std::string prefixForProcessType(int type);

private:
    LogManager();
    void writeLine(const std::string& line);

    EventLoop* m_loop = nullptr;
    mutable std::mutex m_mutex; // guards the texts below for readers off the pool
    bool m_initialized = false;
    bool m_refused = false; // the log folder is a link or no folder
    std::string m_folder;
    std::string m_filePath;
    std::string m_startTime;
};

} // namespace pelto
