#include "SystemFolders.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace pelto {
namespace {

std::string stripSlash(std::string p)
{
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    return p;
}

// XDG base folders must be absolute; other values are ignored.
std::string xdgFolder(const char* name, const std::string& fallback)
{
    const char* v = std::getenv(name);
    if (!v || v[0] != '/')
        return fallback;
    return stripSlash(v);
}

} // namespace

std::string SystemFolders::home()
{
    std::string h;
    if (const char* v = std::getenv("HOME"))
        h = v;
    if (h.empty()) {
        if (const passwd* pw = getpwuid(getuid()))
            h = pw->pw_dir ? pw->pw_dir : "";
    }
    return h.empty() ? std::string("/") : stripSlash(h);
}

std::string SystemFolders::applicationSupport()
{
    return xdgFolder("XDG_DATA_HOME", home() + "/.local/share");
}

std::string SystemFolders::library()
{
    return xdgFolder("XDG_STATE_HOME", home() + "/.local/state");
}

std::string SystemFolders::executablePath()
{
    // Inside a web process the renderer code stands in for the helper program, whose path the engine names here.
    if (const char* renderer = std::getenv("LUMO_RENDERER_EXECUTABLE")) {
        if (*renderer == '/')
            return renderer;
    }
    std::vector<char> buffer(4096);
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0)
        return {};
    return std::string(buffer.data(), static_cast<std::size_t>(n));
}

} // namespace pelto
