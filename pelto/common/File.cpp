/*
 * Checks, deletes and creates paths through std::filesystem and reports outcomes on the console;
 * deletion and folder creation both start from the existence checks, so the lines of those checks
 * appear as well.
 */
#include "File.h"

#include "Console.h"
#include "FilePath.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace pelto {

bool IsPathExist(const std::string& path)
{
    std::error_code ec;
    // The entry itself is examined, not a link's target, so a dangling link counts as existing and
    // FileDelete can remove it.
    const bool exists = !path.empty() && fs::exists(fs::symlink_status(path, ec));
    if (exists)
        Console::print("file eixst.");
    return exists;
}

bool IsDirExist(const std::string& path)
{
    std::error_code ec;
    const bool exists = !path.empty() && fs::is_directory(path, ec);
    if (exists)
        Console::print("folder exist.");
    return exists;
}

int File::FileDelete(const std::string& path)
{
    if (IsPathExist(path)) {
        std::error_code ec;
        fs::remove_all(path, ec);
        if (!ec)
            Console::print("file delete succeed.");
    }
    return 0;
}

bool File::CreateMultiFolder(const std::string& path)
{
    if (path.empty())
        return false;
    std::string folder = path;
    // Text after the last separator is taken for a file name: "/a/b/c.txt" gives "/a/b", "/a/b/"
    // is used whole, and "name" without a separator becomes the folder itself.
    if (!FilePath::IsEndWithSeperator(path)) {
        const auto pos = FilePath::GetLastSeparatorPosition(path);
        if (pos != std::string::npos)
            folder = path.substr(0, pos);
    }
    if (folder.empty()) // "/name": the root folder
        folder = FilePath::separators_;
    if (IsDirExist(folder))
        return true;
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder)) {
        Console::print("create folder path failed.");
        return false;
    }
    return true;
}

} // namespace pelto
