#include "LogManager.h"

#include "AppInfoManager.h"
#include "Console.h"
#include "EventLoop.h"
#include "FileOps.h"
#include "Util.h"

#include <future>

namespace {

constexpr int kMaxAgeDays = 7; // as the main program keeps its own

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
    m_loop->Post([this, line] { writeLine(line); }, PARALLEL);
    return true;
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

void LogManager::writeLine(const std::string& line)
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
    if (!WriteLog(path, line))
        Console::print("%s Failed", "WriteLog");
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
    m_loop->Post(
        [this] {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_initialized = false;
        },
        PARALLEL);
}

} // namespace pelto
