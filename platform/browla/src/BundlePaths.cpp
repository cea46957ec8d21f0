/*
 * Works out where the shipped resources and the browser cache lie, and creates folders level by
 * level. Paths are built anew on each call, so a changed environment override takes effect at
 * once.
 */
#include "BundlePaths.h"

#include "SpecialFolders.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>

namespace browla {

std::string resourcesDir()
{
    const char* overrideDir = std::getenv("LUMO_RESOURCES_DIR");
    if (overrideDir && *overrideDir)
        return overrideDir;
    // The helper and SDK programs sit four levels deeper, inside Contents/Frameworks/<name>.app/Contents/MacOS.
    const std::string exe = macos::executablePath();
    const bool nested = exe.find("Helper") != std::string::npos || exe.find("brenzosdk") != std::string::npos;
    // From Contents/MacOS one step up reaches Contents; from
    // Contents/Frameworks/N.app/Contents/MacOS four steps do.
    return macos::executableDir() + (nested ? "/../../../../Resources" : "/../Resources");
}

std::string shippedConfigPath()
{
    return resourcesDir() + "/config.json";
}

std::string cacheFolderPath()
{
    return macos::applicationSupportPath() + "/LuMoVenxo/Partitions/brenzo";
}

std::string ensureCacheFolder()
{
    const std::string path = cacheFolderPath();
    makePath(path, 0700);
    return path;
}

bool makePath(const std::string& path, unsigned mode)
{
    struct stat st
    {
    };
    if (path.empty())
        return false;
    if (stat(path.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    size_t pos = 0;
    while (pos != std::string::npos) {
        // Searching from pos + 1 skips a leading slash: "/a/b" makes "/a", then "/a/b".
        pos = path.find('/', pos + 1);
        const std::string part = path.substr(0, pos);
        if (mkdir(part.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST)
            return false;
    }
    // EEXIST is also reported for a plain file, so the end result is checked again.
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace browla
