/*
 * Works out folders, identity texts and file digests, and sends analytics events. The cache paths
 * build on one another and create their folders when asked for. The event calls start the
 * analytics library on first use, giving it the report path, version and machine data from the
 * other functions here together with values from the configuration.
 */
#include "RenderUtil.h"

#include "Config.h"
#include "Md5.h"

#include "AppInfoManager.h"
#include "SensorsAnalytics.h"
#include "SystemFolders.h"
#include "Util.h"

#include <sys/stat.h>
#include <sys/utsname.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace util {
namespace {

std::atomic<bool> g_scStarted { false };

// Cuts at the last slash and drops it: "/a/b" gives "/a". A path without a slash gives an empty
// text, and so does "/a".
std::string folderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// A cache folder, made when missing; one the user replaced by a link is followed as every cache folder's is.
std::string ensured(const std::string& path)
{
    pelto::Util::cacheFolder(path);
    return path;
}

} // namespace

std::string GetExePath()
{
    return folderOf(pelto::SystemFolders::executablePath());
}

std::string GetWorkPath()
{
    return AppInfoManager::GetInstance()->GetWorkPath();
}

std::string GetAppFolder()
{
    // The same place the configuration is found from: Contents/MacOS of the helper's bundle inside the
    // application's Contents/Frameworks, or Contents/MacOS of the application itself.
    const std::string exe = GetExePath();
    const bool nested = exe.find("Helper") != std::string::npos || exe.find("brenzosdk") != std::string::npos;
    std::error_code error;
    // Five levels up from a nested helper, L.app/Contents/Frameworks/X Helper.app/Contents/MacOS,
    // and two from L.app/Contents/MacOS both end at L.app. weakly_canonical removes the ".." parts
    // and resolves links; with the error code it reports failure without throwing, and the result
    // is then empty.
    const std::filesystem::path folder
        = std::filesystem::weakly_canonical(exe + (nested ? "/../../../../.." : "/../.."), error);
    return error ? std::string() : folder.string();
}

std::string GetCachePath()
{
    return ensured(pelto::SystemFolders::applicationSupport() + "/LuMoVenxo");
}

std::string getDownloadPath()
{
    return ensured(GetCachePath() + "/download");
}

std::string getHotDir()
{
    return GetExePath() + "/../../../";
}

// False has two meanings: something is already at path, or creating it failed, and only the second
// prints a message. A caller that just needs the folder to exist must not take false as an error.
bool CreateMultiDirectory(const std::string& path)
{
    if (fileExist(path))
        return false;
    std::error_code error;
    std::filesystem::create_directories(path, error);
    if (error) {
        std::fputs("create cache path failed.\n", stderr);
        return false;
    }
    return true;
}

// stat follows links, so a link whose target is gone counts as missing. Folders count as existing,
// and so the name covers more than regular files.
bool fileExist(const std::string& path)
{
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

std::string getOsVersion()
{
    long numbers[3] = { 0, 0, 0 };
    struct utsname name;
    if (::uname(&name) == 0) {
        const char* p = name.release;
        // Reads up to three numbers separated by dots and stops at the first other character;
        // numbers not reached stay 0. A release of "6.8-rc1" therefore gives "6.8.0".
        for (int i = 0; i < 3 && *p >= '0' && *p <= '9'; ++i) {
            char* end = nullptr;
            numbers[i] = std::strtol(p, &end, 10);
            p = end;
            if (*p != '.')
                break;
            ++p;
        }
    }
    char text[96];
    std::snprintf(text, sizeof text, "%ld.%ld.%ld", numbers[0], numbers[1], numbers[2]);
    return text;
}

std::string getFileMD5(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error)
        return {};
    Md5 md5;
    std::vector<char> block(8192);
    std::uintmax_t total = 0;
    while (in) {
        // A short last read puts the stream in a failed state but still delivers bytes, so the
        // byte count decides, not the stream: a file of 10000 bytes arrives as 8192 and then 1808.
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        const auto n = in.gcount();
        if (n <= 0)
            break;
        md5.update(block.data(), static_cast<size_t>(n));
        total += static_cast<std::uintmax_t>(n);
    }
    // The bytes hashed must equal the size taken before reading. A file that grew or shrank
    // meanwhile, or a read that broke off, gives an empty text instead of the digest of a
    // fragment.
    if (total != size)
        return {};
    return md5.hexDigest();
}

std::string GetBrowserUA()
{
    return "Mozilla/5.0 (Macintosh; Intel Mac OS X " + getOsVersion()
        + ") AppleWebKit/537.36 (KHTML, like Gecko) Chrome/63.0.3239.132 Safari/537.36 Cef/3.0.0 BRENZO/" + getVersion()
        + " PCStudent";
}

// The configured id counts only while debug is on; with debug off, or with no id configured, the
// hardware address is used.
std::string GetMid()
{
    const std::string mid = getMidSetting();
    if (!mid.empty() && IsDebug())
        return mid;
    return pelto::Util::getMACAddr();
}

void initSC()
{
    if (g_scStarted)
        return;
    // These values are handed over once. A configuration reload after the first event does not
    // change the server address or version given to the library here.
    sensors_analytics::InitParam param;
    param.staging_file = GetCachePath() + "/Report.dat";
    param.server_url = GetSensorsUrl();
    param.distinct_id = pelto::Util::getMACAddr();
    param.is_login_id = false;
    param.max_staging_record_size = 100;
    param.app_version = getVersion();
    param.os = pelto::Util::os();
    param.os_version = getOsVersion();
    param.role = 3;
    sensors_analytics::Init(param);
    g_scStarted = true;
}

void sc(const std::string& eventId, const std::string& sender)
{
    initSC();
    sensors_analytics::Track(eventId, sender);
    if (IsDebug())
        pelto::Util::log("%s %s", eventId.c_str(), sender.c_str());
}

void scMap(const std::string& eventId, const std::map<std::string, std::string>& properties)
{
    initSC();
    sensors_analytics::TrackMap(eventId, properties);
    if (IsDebug()) {
        std::string text;
        for (const auto& [key, value] : properties)
            text += key + ":" + value + ", ";
        pelto::Util::log("%s map: %s", eventId.c_str(), text.c_str());
    }
}

} // namespace util
