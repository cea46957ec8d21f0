/*
 * Finds the user's folders from environment variables, with fixed places under the home folder as
 * fallback, and the running program's path from /proc. Nothing is cached or created: each call
 * reads the environment again, and a returned folder need not exist.
 */
#include "SpecialFolders.h"

#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace macos {
namespace {

// A variable set to an empty text counts as unset.
std::string envOr(const char* name, const std::string& fallback)
{
    const char* v = std::getenv(name);
    return (v && *v) ? std::string(v) : fallback;
}

// "/data//" becomes "/data", while "/" stays, so callers can append "/name" to an ordinary folder
// without doubling the slash.
std::string stripSlash(std::string p)
{
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    return p;
}

// XDG base directories must be absolute; relative values are ignored.
std::string xdgDir(const char* name, const std::string& fallback)
{
    std::string v = envOr(name, "");
    if (v.empty() || v[0] != '/')
        return fallback;
    return stripSlash(v);
}

std::string configHome()
{
    return xdgDir("XDG_CONFIG_HOME", homePath() + "/.config");
}

// Reads XDG_DESKTOP_DIR="$HOME/..." from user-dirs.dirs.
std::string desktopFromUserDirs()
{
    std::ifstream in(configHome() + "/user-dirs.dirs");
    std::string line;
    const std::string key = "XDG_DESKTOP_DIR=";
    while (std::getline(in, line)) {
        if (line.compare(0, key.size(), key) != 0)
            continue;
        std::string v = line.substr(key.size());
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"')
            v = v.substr(1, v.size() - 2);
        // Replaces the five characters of $HOME: with the home /home/user, "$HOME/Desk" becomes
        // "/home/user/Desk".
        if (v.compare(0, 5, "$HOME") == 0)
            v = homePath() + v.substr(5);
        // The first absolute value wins; a relative one is passed over and the search goes on. An
        // unreadable file ends up as the empty answer below.
        if (!v.empty() && v[0] == '/')
            return stripSlash(v);
    }
    return {};
}

} // namespace

std::string homePath()
{
    // HOME takes precedence over the password database, and "/" is the last resort, so the result
    // is never empty.
    std::string h = envOr("HOME", "");
    if (h.empty()) {
        if (const passwd* pw = getpwuid(getuid()))
            h = pw->pw_dir ? pw->pw_dir : "";
    }
    return h.empty() ? std::string("/") : stripSlash(h);
}

std::string applicationSupportPath()
{
    return xdgDir("XDG_DATA_HOME", homePath() + "/.local/share");
}

std::string libraryPath()
{
    return xdgDir("XDG_STATE_HOME", homePath() + "/.local/state");
}

// The environment variable comes first, then the user-dirs file, then Desktop under the home
// folder.
std::string desktopPath()
{
    std::string v = xdgDir("XDG_DESKTOP_DIR", "");
    if (v.empty())
        v = desktopFromUserDirs();
    return v.empty() ? homePath() + "/Desktop" : v;
}

std::string temporaryPath()
{
    std::string t = envOr("TMPDIR", "/tmp");
    return stripSlash(t);
}

std::string executablePath()
{
    std::vector<char> buf(4096);
    // readlink adds no terminator, so the string is built from the returned length; a path longer
    // than 4095 bytes is cut.
    ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0)
        return {};
    return std::string(buf.data(), static_cast<size_t>(n));
}

std::string executableDir()
{
    std::string p = executablePath();
    auto pos = p.rfind('/');
    // "/opt/app/tool" gives "/opt/app"; an unknown executable path gives an empty text.
    return pos == std::string::npos ? std::string() : p.substr(0, pos);
}

} // namespace macos
