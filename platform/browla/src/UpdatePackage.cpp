/*
 * Unpacks an update archive into a folder and then checks that the result looks like the
 * application. The central idea is that each entry name is split into parts and walked from an
 * open descriptor of the target folder, one part at a time and without following links, so that no
 * path string is resolved as a whole. Limits on entries and bytes are tested before the data
 * concerned is written. unpack stops at the first refusal and leaves what it has written so far;
 * verifyFolder works on a folder by path and does not depend on unpack having run.
 */
#include "UpdatePackage.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <minizip/unzip.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace browla {

const char* const UpdatePackage::kPrograms[3]
    = { "Contents/MacOS/LumoVenxo", "Contents/Frameworks/LumoVenxo Helper.app/Contents/MacOS/LumoVenxo Helper",
          "Contents/Frameworks/brenzosdk.app/Contents/MacOS/brenzosdk" };

namespace {

constexpr unsigned long kMaxEntries = 1000000;
// 4 shifted left by 30 bits is 4294967296 bytes, compared with the sum of the sizes the entries
// announce.
constexpr unsigned long long kMaxBytes = 4ULL << 30;
constexpr size_t kMaxLinkTarget = 4096;

// Owns one file descriptor and closes it at the end of the scope, which covers the many early
// returns of unpack. Copying is deleted because two owners would close the same number twice, and
// by then it may belong to another open file.
class Fd
{
public:
    explicit Fd(int fd = -1)
        : m_fd(fd)
    { }
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    void reset(int fd)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Cuts a path at its slashes and drops empty parts and ".": "a//./b/" gives "a" and "b". A ".." is
// kept, as both callers must see it to refuse or count it.
std::vector<std::string> split(const std::string& path)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t end = path.find('/', start);
        const std::string part = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!part.empty() && part != ".")
            parts.push_back(part);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return parts;
}

// A link may climb with leading ".." only, never higher than its own folder's depth; below that it only
// descends, so with every link checked alike none can lead out of the folder.
bool linkStaysInside(const std::string& target, size_t depth)
{
    if (target.empty() || target.front() == '/')
        return false;
    // For a link at "Contents/Frameworks/Current" the depth is 2: "../Resources" uses one step and
    // passes, "../../../x" runs out at the third. "a/../b" is refused although it ends inside,
    // since "a" may itself be a link and ".." would then start from the link's destination.
    bool descending = false;
    for (const std::string& part : split(target)) {
        if (part == "..") {
            if (descending || depth == 0)
                return false;
            --depth;
        } else {
            descending = true;
        }
    }
    return true;
}

// Opens (creating where missing) the folders of parts[0 .. count) below root without following any link.
int openFolders(int root, const std::vector<std::string>& parts, size_t count)
{
    // Works on a duplicate so that closing it on the way down leaves the caller's root open. With
    // count 0 the result is simply another descriptor of root.
    Fd current(::dup(root));
    for (size_t i = 0; i < count && current.get() >= 0; ++i) {
        // O_NOFOLLOW together with O_DIRECTORY makes a link or a plain file fail here. Only a
        // missing name is created; it is then opened with the same flags, so a link put there
        // meanwhile fails too.
        int next = ::openat(current.get(), parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0 && errno == ENOENT && ::mkdirat(current.get(), parts[i].c_str(), 0755) == 0)
            next = ::openat(current.get(), parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        current.reset(next);
    }
    // The caller gets a descriptor of its own to close, because current closes its one on return.
    // -1 means that some part could not be opened.
    const int fd = current.get() >= 0 ? ::dup(current.get()) : -1;
    return fd;
}

// Reads the open entry into memory and gives up once it exceeds limit, whatever size the archive
// announces. Zero from the last read is the regular end, a negative value an error.
bool readEntry(unzFile zip, std::string& data, size_t limit)
{
    char buffer[4096];
    data.clear();
    int n = 0;
    while ((n = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0) {
        data.append(buffer, static_cast<size_t>(n));
        if (data.size() > limit)
            return false;
    }
    return n == 0;
}

} // namespace

bool UpdatePackage::unpack(const std::string& archivePath, const std::string& target, std::string& error)
{
    Fd root(::open(target.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (root.get() < 0) {
        error = "cannot open " + target;
        return false;
    }
    std::unique_ptr<void, int (*)(unzFile)> zip(unzOpen64(archivePath.c_str()), unzClose);
    if (!zip) {
        error = "the package is no zip archive";
        return false;
    }
    unsigned long entries = 0;
    unsigned long long total = 0;
    for (int at = unzGoToFirstFile(zip.get()); at == UNZ_OK; at = unzGoToNextFile(zip.get())) {
        if (++entries > kMaxEntries) {
            error = "the package has too many entries";
            return false;
        }
        unz_file_info64 info {};
        char nameBuffer[4096];
        if (unzGetCurrentFileInfo64(zip.get(), &info, nameBuffer, sizeof nameBuffer, nullptr, 0, nullptr, 0)
            != UNZ_OK) {
            error = "the package cannot be read";
            return false;
        }
        // A name that fills the whole buffer has no terminating zero, so the length is bounded by
        // the buffer.
        const std::string name(nameBuffer, ::strnlen(nameBuffer, sizeof nameBuffer));
        const std::vector<std::string> parts = split(name);
        if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos || parts.empty()) {
            error = "the package holds the name \"" + name + "\" outside the folder";
            return false;
        }
        for (const std::string& part : parts) {
            if (part == "..") {
                error = "the package holds the name \"" + name + "\" outside the folder";
                return false;
            }
        }
        // The high byte of the version field names the system that made the entry, 3 being Unix;
        // only then do the upper 16 bits of the external attributes hold a mode. Without a usable
        // file type, a trailing slash decides between folder and plain file.
        const bool unixMode = (info.version >> 8) == 3;
        mode_t mode = unixMode ? static_cast<mode_t>(info.external_fa >> 16) : 0;
        if (!unixMode || (mode & S_IFMT) == 0)
            mode = (name.back() == '/' ? S_IFDIR | 0755 : S_IFREG | 0644);
        // Drops group and other write as well as the setuid, setgid and sticky bits: 0777 becomes
        // 0755, 0666 becomes 0644 and 04755 becomes 0755.
        const mode_t permissions = (mode & 0700) | (mode & 0055);
        const bool folder = S_ISDIR(mode);
        // A folder entry opens or creates all its parts, any other entry only those above its
        // last.
        Fd parent(openFolders(root.get(), parts, folder ? parts.size() : parts.size() - 1));
        if (parent.get() < 0) {
            error = "the package holds \"" + name + "\" through a link or a file";
            return false;
        }
        // openFolders has already made the folder, with 0755; the mode stored in the archive is
        // not applied to folders.
        if (folder)
            continue;
        // Adds the announced size before any data is written. The write loop below holds each file
        // to that size, so the limit also covers what really arrives.
        total += info.uncompressed_size;
        if (total > kMaxBytes) {
            error = "the package unpacks to more than 4 GiB";
            return false;
        }
        const std::string& last = parts.back();
        if (unzOpenCurrentFile(zip.get()) != UNZ_OK) {
            error = "the package cannot be read at \"" + name + "\"";
            return false;
        }
        bool written = false;
        std::string data;
        if (S_ISLNK(mode)) {
            written = readEntry(zip.get(), data, kMaxLinkTarget);
            if (written && !linkStaysInside(data, parts.size() - 1)) {
                unzCloseCurrentFile(zip.get());
                error = "the package's link \"" + name + "\" leads out of the folder";
                return false;
            }
            written = written && ::symlinkat(data.c_str(), parent.get(), last.c_str()) == 0;
        } else if (S_ISREG(mode)) {
            // O_EXCL refuses a name that exists already, so a repeated entry fails instead of
            // overwriting the first or writing through a link; symlinkat refuses an existing name
            // likewise.
            Fd out(::openat(
                parent.get(), last.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, permissions));
            written = out.get() >= 0;
            char buffer[65536];
            int n = 0;
            unsigned long long size = 0;
            while (written && (n = unzReadCurrentFile(zip.get(), buffer, sizeof buffer)) > 0) {
                size += static_cast<unsigned long long>(n);
                written = size <= info.uncompressed_size && ::write(out.get(), buffer, n) == n;
            }
            // The size must match exactly, not just stay below the announced one. fchmod is needed
            // because the umask may have taken bits from the mode given to openat.
            written = written && n == 0 && size == info.uncompressed_size && ::fchmod(out.get(), permissions) == 0;
        } else {
            unzCloseCurrentFile(zip.get());
            error = "the package holds \"" + name + "\", which is no file, folder or link";
            return false;
        }
        // The archive's checksum is compared when the entry is closed.
        if (unzCloseCurrentFile(zip.get()) != UNZ_OK || !written) {
            error = "the package cannot be unpacked at \"" + name + "\"";
            return false;
        }
    }
    if (entries == 0) {
        error = "the package is empty";
        return false;
    }
    return true;
}

bool UpdatePackage::verifyFolder(const std::string& folder, const std::string& version, std::string& error)
{
    for (const char* program : kPrograms) {
        struct stat st
        {
        };
        const std::string path = folder + "/" + program;
        // lstat looks at the name itself, so a link fails the regular-file test even when it
        // points to a program.
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || !(st.st_mode & S_IXUSR)) {
            error = std::string("the package lacks the program ") + program;
            return false;
        }
    }
    QFile config(QString::fromStdString(folder + "/Contents/Resources/config.json"));
    // A missing or malformed configuration yields an empty object and thus an empty version, which
    // is refused like any other mismatch when a version is expected.
    const QJsonObject root
        = config.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(config.readAll()).object() : QJsonObject();
    const std::string packaged = root.value(QLatin1String("version")).toString().toStdString();
    if (packaged != version) {
        error = "the package's configuration names version \"" + packaged + "\", not " + version;
        return false;
    }
    return true;
}

} // namespace browla
