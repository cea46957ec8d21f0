/*
 * Reads a network address and a display size from the text files the Linux kernel exposes under
 * /sys. Both lookups copy their root folder under a lock, walk its entries in name order and
 * return the first usable one; an empty root stands for the system's folder. Missing folders or
 * files lead to an empty result, not an exception.
 */
#include "MachineInfo.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>

namespace fs = std::filesystem;

namespace pelto {
namespace {

std::mutex& rootMutex()
{
    static std::mutex m;
    return m;
}

std::string& netRoot()
{
    static std::string r;
    return r;
}

std::string& drmRoot()
{
    static std::string r;
    return r;
}

// A file that cannot be opened gives an empty string, which callers treat as an unusable entry.
std::string firstLine(const fs::path& file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

std::vector<fs::path> sortedEntries(const std::string& folder)
{
    std::vector<fs::path> out;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        out.push_back(it->path());
    // Directory order is unspecified; sorting makes the same entry win on each call.
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

void MachineInfo::setNetClassRoot(const std::string& root)
{
    std::lock_guard<std::mutex> lock(rootMutex());
    netRoot() = root;
}

void MachineInfo::setDrmClassRoot(const std::string& root)
{
    std::lock_guard<std::mutex> lock(rootMutex());
    drmRoot() = root;
}

std::string MachineInfo::macAddress(std::string* interfaceName)
{
    std::string root;
    {
        std::lock_guard<std::mutex> lock(rootMutex());
        root = netRoot().empty() ? "/sys/class/net" : netRoot();
    }
    for (const fs::path& entry : sortedEntries(root)) {
        if (entry.filename() == "lo")
            continue;
        std::string hex;
        // Keeps the hex digits only: "00:1A:2B:3C:4D:5E" becomes "001a2b3c4d5e".
        for (char c : firstLine(entry / "address")) {
            if (std::isxdigit(static_cast<unsigned char>(c)))
                hex += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        if (hex.empty() || hex.find_first_not_of('0') == std::string::npos)
            continue;
        // Written only on success; otherwise the caller's string stays as it was.
        if (interfaceName)
            *interfaceName = entry.filename().string();
        return hex;
    }
    return {};
}

std::pair<int, int> MachineInfo::screenSize()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // An empty variable counts as unset; with neither set, a connected monitor is not looked for.
    if ((!x11 || !*x11) && (!wayland || !*wayland))
        return { 0, 0 };
    std::string root;
    {
        std::lock_guard<std::mutex> lock(rootMutex());
        root = drmRoot().empty() ? "/sys/class/drm" : drmRoot();
    }
    for (const fs::path& entry : sortedEntries(root)) {
        if (firstLine(entry / "status") != "connected")
            continue;
        const std::string mode = firstLine(entry / "modes"); // e.g. 1920x1080
        const auto x = mode.find('x');
        if (x == std::string::npos)
            continue;
        // "1920x1080" gives 1920 and 1080; atoi() yields 0 for text without a leading number,
        // which the test below rejects.
        const int width = std::atoi(mode.substr(0, x).c_str());
        const int height = std::atoi(mode.substr(x + 1).c_str());
        if (width > 0 && height > 0)
            return { width, height };
    }
    return { 0, 0 };
}

} // namespace pelto
