/*
 * Serves the helper program's logging, time, file and identity needs through static functions that
 * need no set-up call. The state kept between calls lives in function-local statics built on first
 * use: the echo switch, the MAC address cache, the links already reported and one random engine
 * per thread. The cache and the set of links each have their own mutex. The file system checks use
 * the error-code forms, so a failure there becomes false instead of an exception.
 */
#include "Util.h"

#include "Clock.h"
#include "Console.h"
#include "FileOps.h"
#include "LocLog.h"
#include "MachineInfo.h"
#include "TextFormat.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <random>
#include <set>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace pelto {
namespace {

struct LocalTime
{
    std::tm tm {};
    int millis = 0;
};

LocalTime localNow()
{
    const auto now = Clock::now();
    const auto sinceEpoch = now.time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch);
    LocalTime out;
    out.millis = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch - seconds).count());
    if (out.millis < 0)
        out.millis += 1000;
    const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::time_point(seconds));
    localtime_r(&t, &out.tm);
    return out;
}

// Guards macCache(); every access to the cache has to hold it.
std::mutex& macMutex()
{
    static std::mutex m;
    return m;
}

// An empty text means "not looked up yet", so there is no separate flag.
std::string& macCache()
{
    static std::string cache;
    return cache;
}

} // namespace

// As the main program's log: lines echo on standard error when LUMO_LOG_ECHO is 1; unset, only in debug builds.
bool Util::echoWanted()
{
    // Decided at the first call and kept for the whole run; a later change of the variable has no
    // effect. An empty value counts as unset, and a value other than "1" turns the echo off in
    // debug builds too.
    static const bool echo = [] {
        const char* setting = std::getenv("LUMO_LOG_ECHO");
        if (setting && *setting)
            return std::strcmp(setting, "1") == 0;
#ifdef NDEBUG
        return false;
#else
        return true;
#endif
    }();
    return echo;
}

void Util::log(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = TextFormat::format(format, args);
    va_end(args);
    // The finished text goes in as an argument, not as the format, so a '%' inside it is not read
    // as a conversion.
    if (Util::echoWanted())
        Console::print("log: %s", text.c_str());
    LocLog::Info(text + "\r");
}

void Util::error(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = TextFormat::format(format, args);
    va_end(args);
    if (Util::echoWanted())
        Console::print("error: %s", text.c_str());
    LocLog::Error(text + "\r");
}

std::string Util::getCurrentSystemTime()
{
    const LocalTime t = localNow();
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%d%02d%02d_%02d%02d%02d_%03d", t.tm.tm_year + 1900, t.tm.tm_mon + 1,
        t.tm.tm_mday, t.tm.tm_hour, t.tm.tm_min, t.tm.tm_sec, t.millis);
    return buffer;
}

std::string Util::getCurSysHourTime()
{
    const LocalTime t = localNow();
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%02d:%02d:%02d:%03d", t.tm.tm_hour, t.tm.tm_min, t.tm.tm_sec, t.millis);
    return buffer;
}

void Util::autoDeleteOldFiles(int days, const std::string& folder, const std::string& prefix)
{
    std::vector<std::string> names;
    std::string error;
    if (!getFileListInFolderWithPath(folder, names, error)) {
        Console::print("getFileListInFolderWithPathFailed, errorInfo:%s", error.c_str());
        return;
    }
    // Read once, so that all files are measured against the same moment.
    const auto now = Clock::now();
    for (const std::string& name : names) {
        // A name shorter than the prefix compares unequal and is skipped; an empty prefix matches
        // every name.
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string path = folder + "/" + name;
        std::chrono::system_clock::time_point created;
        if (!isPlainFile(path) || !getCreationTime(path, created))
            continue;
        const auto ageSeconds = std::chrono::duration_cast<std::chrono::seconds>(now - created).count();
        // The division drops the part day: with days = 7, a file aged 7 days 23 hours gives 7 and
        // stays, one aged 8 days goes.
        if (ageSeconds / 86400 > days) {
            if (!removeFileOfPath(path))
                Console::print("remove file failed :%s", path.c_str());
        }
    }
}

// Empty pieces inside the text are kept, one after a final delimiter is not: with ",", "a,,b"
// gives "a", "", "b" and "a,b," gives "a", "b". An empty text or delimiter gives no pieces.
std::vector<std::string> Util::std_split(const std::string& text, const std::string& delimiter)
{
    std::vector<std::string> pieces;
    if (text.empty() || delimiter.empty())
        return pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t found = text.find(delimiter, start);
        if (found == std::string::npos) {
            pieces.push_back(text.substr(start));
            break;
        }
        pieces.push_back(text.substr(start, found - start));
        start = found + delimiter.size();
        if (start >= text.size())
            break;
    }
    return pieces;
}

std::string Util::getMACAddr()
{
    // Held during the lookup too, so threads asking at the same time cause one lookup when it
    // finds an address. An empty result leaves the cache empty and the next call tries again.
    std::lock_guard<std::mutex> lock(macMutex());
    if (!macCache().empty())
        return macCache();
    std::string interfaceName;
    const std::string address = MachineInfo::macAddress(&interfaceName);
    if (!interfaceName.empty())
        Console::system("网卡:%s\nMac地址:%s\n", interfaceName.c_str(), address.c_str());
    macCache() = address;
    return address;
}

void Util::clearMACAddrCache()
{
    std::lock_guard<std::mutex> lock(macMutex());
    macCache().clear();
}

int Util::getScreenWidth()
{
    return MachineInfo::screenSize().first;
}

int Util::getScreenHeight()
{
    return MachineInfo::screenSize().second;
}

std::string Util::makeGUID()
{
    // One engine per thread, seeded at that thread's first call, so no lock is needed.
    thread_local std::mt19937_64 engine(std::random_device {}());
    unsigned char bytes[16];
    for (int i = 0; i < 16; i += 8) {
        // Two 64-bit draws fill the 16 bytes, lowest byte first.
        const std::uint64_t v = engine();
        for (int j = 0; j < 8; ++j)
            bytes[i + j] = static_cast<unsigned char>(v >> (j * 8));
    }
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    // 32 hex digits, 4 dashes and the closing zero.
    char text[37];
    std::snprintf(text, sizeof(text), "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", bytes[0],
        bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10], bytes[11],
        bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
}

std::string Util::os()
{
    return "mac";
}

// out is written only on success. The range test must come before the cast, as converting a double
// outside the range of long long is undefined.
bool Util::integerOf(double d, long long low, long long high, long long& out)
{
    // The upper bound as a double may round up (2^63 - 1 becomes 2^63): the comparison excludes that value.
    if (!std::isfinite(d) || d != std::trunc(d) || d < static_cast<double>(low) || d >= static_cast<double>(high) + 1.0)
        return false;
    const long long n = static_cast<long long>(d);
    // Repeats the test in exact integers, because the bounds may have been rounded as doubles: low
    // = 9007199254740993 becomes 9007199254740992, so that value passes above and is refused here.
    if (n < low || n > high)
        return false;
    out = n;
    return true;
}

bool Util::isFileExist(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && fs::exists(path, ec);
}

bool Util::cacheFolder(const std::string& path)
{
    struct stat st
    {
    };
    if (path.empty() || !statOrMakeFolder(path, st))
        return false;
    if (!S_ISLNK(st.st_mode))
        return S_ISDIR(st.st_mode);
    struct stat target
    {
    };
    // stat follows the link, so this judges the target. It is asked anew at each call, though the
    // log line comes once per path.
    const bool followed = ::stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode);
    static std::mutex toldMutex;
    static std::set<std::string> told;
    bool first = false;
    {
        // The lock covers only the insert, not the link reading and logging below.
        std::lock_guard<std::mutex> lock(toldMutex);
        first = told.insert(path).second;
    }
    if (first) {
        std::error_code ec;
        const std::string to = fs::read_symlink(path, ec).string();
        log("cache folder %s is a link to %s: %s", path.c_str(), to.c_str(), followed ? "followed" : "no folder");
    }
    return followed;
}

// False covers both "already there" and "could not be made"; only the second prints a line.
bool Util::createMultiDir(const std::string& path)
{
    if (isFileExist(path))
        return false;
    std::error_code ec;
    fs::create_directories(path, ec);
    // Success is judged by the folder being there, so one made meanwhile by another process counts
    // as well.
    if (ec || !fs::is_directory(path, ec)) {
        Console::print("create multi directory failed.");
        return false;
    }
    return true;
}

} // namespace pelto
