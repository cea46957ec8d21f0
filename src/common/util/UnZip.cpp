#include "util/RenderUtil.h"

#include <BeneathPath.h>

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

// Bounds of one archive: entries, bytes unpacked, and unpacked bytes per archive byte beyond a floor.
constexpr unsigned long kMaxEntries = 10000;
constexpr unsigned long long kMaxBytes = 512ULL << 20;
constexpr unsigned long long kRatioFloor = 16ULL << 20;
constexpr unsigned long long kMaxRatio = 100;

struct Entry
{
    std::string name;
    std::vector<std::string> parts;
    bool folder = false;
    mode_t permissions = 0600;
    unsigned long long size = 0;
};

class Fd
{
public:
    explicit Fd(int fd)
        : m_fd(fd)
    { }
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// A name that stays inside the folder: relative, no ".." part, no backslash.
bool nameStaysInside(const std::string& name, std::vector<std::string>& parts)
{
    return !name.empty() && name.find('\\') == std::string::npos && pelto::BeneathPath::split(name, parts)
        && !parts.empty();
}

// Every entry, checked before anything is written; false for an archive that names a place outside the folder,
// holds a link, or unpacks beyond the bounds.
bool listEntries(unzFile zip, unsigned long long archiveSize, std::vector<Entry>& entries)
{
    unsigned long long total = 0;
    for (int at = unzGoToFirstFile(zip); at == UNZ_OK; at = unzGoToNextFile(zip)) {
        if (entries.size() >= kMaxEntries)
            return false;
        unz_file_info64 info {};
        char name[4096];
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
            return false;
        Entry entry;
        entry.name.assign(name, ::strnlen(name, sizeof name));
        if (!nameStaysInside(entry.name, entry.parts))
            return false;
        const bool unixMode = (info.version >> 8) == 3;
        const mode_t mode = unixMode ? static_cast<mode_t>(info.external_fa >> 16) : 0;
        if (unixMode && (mode & S_IFMT) != 0 && !S_ISREG(mode) && !S_ISDIR(mode))
            return false; // links and special files
        entry.folder = entry.name.back() == '/' || (unixMode && S_ISDIR(mode));
        // Only the owner's bits; the owner can always read and replace what was unpacked.
        entry.permissions = ((unixMode ? mode : 0) & 0700) | (entry.folder ? 0700 : 0600);
        entry.size = entry.folder ? 0 : info.uncompressed_size;
        total += entry.size;
        if (total > kMaxBytes || (total > kRatioFloor && total / kMaxRatio > archiveSize))
            return false;
        entries.push_back(std::move(entry));
    }
    return true;
}

// Writes the current entry as the new file name in the folder parent; never more bytes than the entry declares.
bool writeCurrent(unzFile zip, int parent, const std::string& name, const Entry& entry)
{
    if (unzOpenCurrentFile(zip) != UNZ_OK)
        return false;
    ::unlinkat(parent, name.c_str(), 0); // replaces a file of the same name, never writes through a link
    const int fd = ::openat(parent, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    bool ok = fd >= 0;
    char buffer[65536];
    int n = 0;
    unsigned long long written = 0;
    while (ok && (n = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0) {
        written += static_cast<unsigned long long>(n);
        ok = written <= entry.size && ::write(fd, buffer, static_cast<size_t>(n)) == n;
    }
    ok = ok && n == 0 && written == entry.size && ::fchmod(fd, entry.permissions) == 0;
    if (fd >= 0)
        ::close(fd);
    // The checksum is checked when the entry is closed.
    return unzCloseCurrentFile(zip) == UNZ_OK && ok;
}

std::string joined(const std::vector<std::string>& parts, size_t count)
{
    std::string path;
    for (size_t i = 0; i < count && i < parts.size(); ++i)
        path += (i ? "/" : "") + parts[i];
    return path;
}

// What one unpack made, removed again when it fails.
class Made
{
public:
    explicit Made(std::string folder)
        : m_folder(std::move(folder))
    { }
    // Records the folders of parts (the first count) that do not exist yet.
    void folders(const std::vector<std::string>& parts, size_t count)
    {
        for (size_t i = 1; i <= count; ++i) {
            struct stat st
            {
            };
            const std::string path = joined(parts, i);
            if (!pelto::BeneathPath::stat(m_folder, path, st)) {
                m_paths.push_back(path);
                return; // everything below it is new too
            }
        }
    }
    void file(const std::string& path) { m_paths.push_back(path); }
    void undo()
    {
        for (auto it = m_paths.rbegin(); it != m_paths.rend(); ++it)
            pelto::BeneathPath::removeAll(m_folder, *it);
    }

private:
    std::string m_folder;
    std::vector<std::string> m_paths;
};

bool unpack(unzFile zip, int root, const std::vector<Entry>& entries, Made& made)
{
    size_t i = 0;
    for (int at = unzGoToFirstFile(zip); at == UNZ_OK && i < entries.size(); at = unzGoToNextFile(zip), ++i) {
        const Entry& entry = entries[i];
        const size_t folderParts = entry.folder ? entry.parts.size() : entry.parts.size() - 1;
        made.folders(entry.parts, folderParts);
        Fd parent(pelto::BeneathPath::openFolderAt(root, entry.parts, folderParts, true));
        if (parent.get() < 0)
            return false;
        if (entry.folder) {
            ::fchmod(parent.get(), entry.permissions);
            continue;
        }
        made.file(entry.name);
        if (!writeCurrent(zip, parent.get(), entry.parts.back(), entry))
            return false;
    }
    return i == entries.size();
}

} // namespace

int UnZipFile(const std::string& archive, const std::string& folder)
{
    if (archive.empty() || folder.empty())
        return -1;
    std::error_code ec;
    const auto archiveSize = std::filesystem::file_size(archive, ec);
    if (ec)
        return -1;
    std::unique_ptr<void, int (*)(unzFile)> zip(unzOpen64(archive.c_str()), unzClose);
    if (!zip)
        return -1;
    std::vector<Entry> entries;
    if (!listEntries(zip.get(), archiveSize, entries))
        return -1;
    const bool existed = std::filesystem::is_directory(folder, ec);
    std::filesystem::create_directories(folder, ec);
    if (ec)
        return -1;
    Made made(folder);
    bool ok = false;
    {
        Fd root(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        ok = root.get() >= 0 && unpack(zip.get(), root.get(), entries, made);
    }
    if (ok)
        return 0;
    made.undo();
    if (!existed)
        std::filesystem::remove(folder, ec); // only when empty
    return -1;
}

} // namespace util
