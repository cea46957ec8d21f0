#include "util/RenderUtil.h"

#include <minizip/unzip.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace util {
namespace {

struct Entry
{
    std::string name;
    bool folder = false;
    mode_t permissions = 0600;
};

// A name that stays inside the folder: relative, no ".." part, no backslash.
bool nameStaysInside(const std::string& name)
{
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos)
        return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2)
            return false;
        start = end + 1;
    }
    return true;
}

// Every entry, checked before anything is written; false for an archive that names a place outside the folder
// or holds a link.
bool listEntries(unzFile zip, std::vector<Entry>& entries)
{
    for (int at = unzGoToFirstFile(zip); at == UNZ_OK; at = unzGoToNextFile(zip)) {
        unz_file_info64 info {};
        char name[4096];
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
            return false;
        Entry entry;
        entry.name.assign(name, ::strnlen(name, sizeof name));
        if (!nameStaysInside(entry.name))
            return false;
        const bool unixMode = (info.version >> 8) == 3;
        const mode_t mode = unixMode ? static_cast<mode_t>(info.external_fa >> 16) : 0;
        if (unixMode && (mode & S_IFMT) != 0 && !S_ISREG(mode) && !S_ISDIR(mode))
            return false; // links and special files
        entry.folder = entry.name.back() == '/' || (unixMode && S_ISDIR(mode));
        // Only the owner's bits; the owner can always read and replace what was unpacked.
        entry.permissions = ((unixMode ? mode : 0) & 0700) | (entry.folder ? 0700 : 0600);
        entries.push_back(std::move(entry));
    }
    return true;
}

bool writeCurrent(unzFile zip, const std::string& path, mode_t permissions)
{
    if (unzOpenCurrentFile(zip) != UNZ_OK)
        return false;
    std::error_code ec;
    std::filesystem::remove(path, ec); // replaces a file of the same name, never writes through a link
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, permissions);
    bool ok = fd >= 0;
    char buffer[65536];
    int n = 0;
    while (ok && (n = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0)
        ok = ::write(fd, buffer, static_cast<size_t>(n)) == n;
    ok = ok && n == 0 && ::fchmod(fd, permissions) == 0;
    if (fd >= 0)
        ::close(fd);
    return unzCloseCurrentFile(zip) == UNZ_OK && ok;
}

} // namespace

int UnZipFile(const std::string& archive, const std::string& folder)
{
    if (archive.empty() || folder.empty())
        return -1;
    std::unique_ptr<void, int (*)(unzFile)> zip(unzOpen64(archive.c_str()), unzClose);
    if (!zip)
        return -1;
    std::vector<Entry> entries;
    if (!listEntries(zip.get(), entries))
        return -1;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec)
        return -1;
    size_t i = 0;
    for (int at = unzGoToFirstFile(zip.get()); at == UNZ_OK && i < entries.size();
         at = unzGoToNextFile(zip.get()), ++i) {
        const Entry& entry = entries[i];
        const std::filesystem::path target = std::filesystem::path(folder) / entry.name;
        if (entry.folder) {
            std::filesystem::create_directories(target, ec);
            if (ec)
                return -1;
            ::chmod(target.c_str(), entry.permissions);
            continue;
        }
        std::filesystem::create_directories(target.parent_path(), ec);
        if (ec || !writeCurrent(zip.get(), target.string(), entry.permissions))
            return -1;
    }
    return i == entries.size() ? 0 : -1;
}

} // namespace util
