/*
 * Keeps crash keys in memory and mirrors them to a file beside the log, and creates, tests and
 * deletes paths. Each crash-key change rewrites the whole file from g_crashKeys while g_crashMutex
 * is held. The path functions use the error_code overloads of std::filesystem and judge success by
 * what is on disk afterwards, so file-system failures come back as false, not as exceptions.
 */
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <system_error>

#include "include/cef_command_line.h"
#include "include/cef_crash_util.h"
#include "include/cef_file_util.h"

namespace fs = std::filesystem;

namespace {

std::mutex g_crashMutex;
std::map<std::string, std::string> g_crashKeys;

// Keys and values stay on their own line of the crash-keys file.
std::string oneLine(std::string text, bool key = false)
{
    for (char& c : text) {
        // Only keys lose their '=', because the first one on a line ends the key. The key a=b
        // becomes a b, while the value a=b is kept.
        if (c == '\n' || c == '\r' || (key && c == '='))
            c = ' ';
    }
    return text;
}

} // namespace

void CefSetCrashKeyValue(const CefString& key, const CefString& value)
{
    // Held until the rename is done, so two threads cannot write the same temporary file at once.
    std::lock_guard<std::mutex> lock(g_crashMutex);
    if (value.empty())
        g_crashKeys.erase(key.ToString());
    else
        g_crashKeys[oneLine(key.ToString(), true)] = oneLine(value.ToString());
    CefRefPtr<CefCommandLine> commandLine = CefCommandLine::GetGlobalCommandLine();
    const std::string logFile = commandLine ? commandLine->GetSwitchValue("log-file").ToString() : std::string();
    // Without a log file the keys stay in memory. A later call that finds one writes the complete
    // set.
    if (logFile.empty())
        return;
    // Written beside and renamed over, so a reader never sees half a file.
    const std::string target = logFile + ".crashkeys";
    const std::string temporary = target + ".part";
    {
        // The surrounding block closes the stream before the rename. If opening or flushing fails,
        // the function returns early and the previous target stays as it was.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
            return;
        for (const auto& [k, v] : g_crashKeys)
            out << k << '=' << v << '\n';
        if (!out.flush())
            return;
    }
    std::error_code ec;
    fs::rename(temporary, target, ec);
}

bool CefCreateDirectory(const CefString& full_path)
{
    std::error_code ec;
    const fs::path path(full_path.ToString());
    fs::create_directories(path, ec);
    // create_directories returns false when the directory already exists, so its result is ignored
    // and an existing directory counts as success.
    return fs::is_directory(path, ec);
}

bool CefDirectoryExists(const CefString& path)
{
    std::error_code ec;
    return fs::is_directory(fs::path(path.ToString()), ec);
}

bool CefDeleteFile(const CefString& path, bool recursive)
{
    std::error_code ec;
    const fs::path p(path.ToString());
    // symlink_status looks at the link itself, so a link to a directory is removed as a link and
    // its target is left alone. A path that does not exist counts as deleted.
    const fs::file_status status = fs::symlink_status(p, ec);
    if (!fs::exists(status) && !fs::is_symlink(status))
        return true;
    if (fs::is_directory(status)) {
        // Without recursive, a directory that still has entries is not removed, and the final
        // check returns false.
        if (recursive)
            fs::remove_all(p, ec);
        else
            fs::remove(p, ec);
    } else {
        fs::remove(p, ec);
    }
    return !fs::exists(fs::symlink_status(p, ec));
}
