#include "LogManager.h"

#include "AppInfoManager.h"
#include "Console.h"
#include "EventLoop.h"
#include "FileOps.h"
#include "Util.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <future>
#include <sys/stat.h>

namespace {

// As the main program keeps and bounds its own.
constexpr int kMaxAgeDays = 7;
constexpr std::size_t kDefaultMaxFileBytes = 64u * 1024 * 1024;
constexpr std::size_t kMaxQueuedBytes = 4u * 1024 * 1024;

// The size a log file may reach before it moves aside; LUMO_LOG_MAX_BYTES (> 0) replaces it, read at each batch.
std::size_t maxFileBytes()
{
    const char* text = std::getenv("LUMO_LOG_MAX_BYTES");
    char* end = nullptr;
    const long long bytes = text ? std::strtoll(text, &end, 10) : 0;
    return bytes > 0 && *end == '\0' ? static_cast<std::size_t>(bytes) : kDefaultMaxFileBytes;
}

// Where a full log file goes: ".1" before ".log" (one earlier part is kept, it replaces the last).
std::string rotatedPath(const std::string& path)
{
    const std::size_t dot
        = path.size() >= 4 && path.compare(path.size() - 4, 4, ".log") == 0 ? path.size() - 4 : path.size();
    return path.substr(0, dot) + ".1" + path.substr(dot);
}

std::size_t fileSize(const std::string& path)
{
    struct stat st
    {
    };
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? static_cast<std::size_t>(st.st_size) : 0;
}

} // namespace

namespace pelto {

LogManager* LogManager::getInstance()
{
    static LogManager* instance = new LogManager;
    return instance;
}

LogManager::LogManager()
    : m_loop(new EventLoop("logManager", 1))
{ }

std::string LogManager::prefixForProcessType(int type)
{
    switch (type) {
    case 0:
        return "/BROWSER_Log_";
    case 1:
        return "/RENDER_Log_";
    case 2:
        return "/Zygote_Log_";
    case 3:
        return "/Other_Log_";
    default:
        return "/UNKNOW_Log_";
    }
}

bool LogManager::writeLogToFile(const std::string& line)
{
    if (!m_loop)
        return false;
    enqueue(line);
    return true;
}

void LogManager::enqueue(const std::string& line)
{
    bool post = false;
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        // A flood faster than the disk loses its newest lines, never the process's memory.
        if (!line.empty() && m_queuedBytes + line.size() > kMaxQueuedBytes) {
            ++m_dropped;
            return;
        }
        m_queue.push_back(line);
        m_queuedBytes += line.size();
        post = !m_drainPosted;
        m_drainPosted = true;
    }
    if (post)
        m_loop->Post([this] { drain(); }, PARALLEL);
}

void LogManager::initTimeAndFilePath()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_initialized)
        return;
    m_folder = AppInfoManager::GetInstance()->GetLogPath();
    const std::string prefix = prefixForProcessType(AppInfoManager::GetInstance()->GetProcessType());
    // The folder is shared with the main program: only this kind's own files go, as old as the main program's.
    if (ensurePrivateFolder(m_folder)) {
        m_refused = false;
        Util::autoDeleteOldFiles(kMaxAgeDays, m_folder, prefix.substr(1));
    } else if (!m_refused) {
        m_refused = true; // one line a run; nothing is written or swept through a link
        Console::print("log: refusing the log folder %s (a link or no folder)", m_folder.c_str());
    }
    m_startTime = Util::getCurrentSystemTime();
    m_filePath = m_folder + prefix + m_startTime + ".log";
    m_initialized = true;
}

void LogManager::drain()
{
    std::vector<std::string> lines;
    unsigned long long dropped = 0;
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        lines.swap(m_queue);
        m_queuedBytes = 0;
        m_drainPosted = false;
        dropped = m_dropped;
        m_dropped = 0;
    }
    if (dropped > 0)
        lines.push_back(
            "ERROR " + Util::getCurSysHourTime() + " ; log: " + std::to_string(dropped) + " lines dropped\r");
    std::size_t start = 0;
    for (std::size_t i = 0; i <= lines.size(); ++i) {
        if (i < lines.size() && !lines[i].empty())
            continue;
        if (i > start)
            writeBatch(lines.data() + start, i - start);
        start = i + 1;
        if (i < lines.size()) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_initialized = false; // a restart: the next line starts a new file
        }
    }
}

void LogManager::writeBatch(const std::string* lines, std::size_t count)
{
    initTimeAndFilePath();
    std::string folder;
    std::string path;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        folder = m_folder;
        path = m_filePath;
    }
    // A folder removed while the process runs comes back; a link put in its place is refused.
    if (!ensurePrivateFolder(folder))
        return;
    // One write and one sync a batch; a full file moves aside first, so the log never takes more than twice the cap.
    const std::size_t cap = maxFileBytes();
    std::size_t size = fileSize(path);
    std::string data;
    auto flush = [&] {
        if (data.empty())
            return;
        if (!WriteLog(path, data))
            Console::print("%s Failed", "WriteLog");
        size += data.size();
        data.clear();
    };
    for (std::size_t i = 0; i < count; ++i) {
        if (size + data.size() > 0 && size + data.size() + lines[i].size() > cap) {
            flush();
            if (::rename(path.c_str(), rotatedPath(path).c_str()) != 0)
                Console::print("log: cannot move %s aside: %s", path.c_str(), std::strerror(errno));
            size = 0;
        }
        data += lines[i];
    }
    flush();
}

std::string LogManager::logFilePath() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_filePath;
}

void LogManager::waitIdle()
{
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> ready = done->get_future();
    m_loop->Post([done] { done->set_value(); }, PARALLEL);
    ready.wait();
}

void LogManager::restart()
{
    enqueue(std::string()); // in line order, never dropped
}

} // namespace pelto
