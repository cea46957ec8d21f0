#include "FileManager.h"

#include <filesystem>
#include <system_error>

namespace macos {

bool removeItem(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::remove_all(path, ec);
    return !fs::exists(fs::symlink_status(path, ec));
}

} // namespace macos
