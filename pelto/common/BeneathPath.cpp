/*
 * Opens, creates, inspects and deletes files and folders below a root without following links on
 * the way. Paths are first cut into parts by split, which refuses absolute paths and "..";
 * openFolderAt then walks the parts, opening each one relative to the descriptor of the folder
 * before it. The other operations open the parent folder this way and act on the last part by
 * name. Working on descriptors instead of whole paths means that a folder swapped for a link
 * midway makes the open fail rather than lead elsewhere.
 */
#include "BeneathPath.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace pelto {
namespace {

// O_NOFOLLOW covers just the last part of a path, which is enough here because parts are opened
// one at a time.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

bool removeEntryAt(int dirFd, const char* name);

// Takes ownership of folderFd: closedir releases it, or the explicit close when fdopendir fails.
// Callers must not close it again.
bool removeContentsAt(int folderFd)
{
    DIR* dir = ::fdopendir(folderFd);
    if (!dir) {
        ::close(folderFd);
        return false;
    }
    bool ok = true;
    // The names are collected first, because deleting entries while readdir walks the same folder
    // may make it skip some.
    std::vector<std::string> names;
    while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    // The removal stands before "&& ok" so that it still runs after an earlier failure: one
    // stubborn entry does not keep the others.
    for (const std::string& name : names)
        ok = removeEntryAt(::dirfd(dir), name.c_str()) && ok;
    ::closedir(dir);
    return ok;
}

// Removes a file, a link itself, or a folder with its contents. An entry that has already vanished
// counts as removed, so a parallel deletion is no error.
bool removeEntryAt(int dirFd, const char* name)
{
    struct stat st
    {
    };
    if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(st.st_mode))
        return ::unlinkat(dirFd, name, 0) == 0 || errno == ENOENT;
    // If the folder was replaced by a link after the fstatat, this open fails and nothing behind
    // the link is touched.
    const int fd = ::openat(dirFd, name, kFolderFlags);
    if (fd < 0)
        return false;
    const bool emptied = removeContentsAt(fd);
    return emptied && (::unlinkat(dirFd, name, AT_REMOVEDIR) == 0 || errno == ENOENT);
}

// The folder part and the last part of a relative path (both empty for the root itself).
bool splitLast(const std::string& relative, std::string& parent, std::string& last)
{
    std::vector<std::string> parts;
    if (!BeneathPath::split(relative, parts))
        return false;
    parent.clear();
    last.clear();
    // "a/./b/c" gives the parent "a/b/" and the last part "c"; a single "a" gives an empty parent,
    // which stands for the root. The trailing slash does no harm, as split drops empty parts.
    for (size_t i = 0; i < parts.size(); ++i)
        (i + 1 < parts.size() ? parent : last) += parts[i] + (i + 1 < parts.size() ? "/" : "");
    return true;
}

} // namespace

// "a//./b/" gives a and b, and an empty path gives no parts and true. After a refusal parts may
// hold the pieces found so far, so use it only when the result is true.
bool BeneathPath::split(const std::string& relative, std::vector<std::string>& parts)
{
    parts.clear();
    if (!relative.empty() && relative.front() == '/')
        return false;
    size_t start = 0;
    // The end test includes size() so that an empty path also passes through once; the last part
    // sets start to size() + 1, which ends the loop.
    while (start <= relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos)
            end = relative.size();
        const std::string part = relative.substr(start, end - start);
        if (part == "..")
            return false;
        if (!part.empty() && part != ".")
            parts.push_back(part);
        start = end + 1;
    }
    return true;
}

bool BeneathPath::relativeTo(const std::string& root, const std::string& fullPath, std::string& relative)
{
    // Purely textual, the disk is not read. Trailing slashes go so that "/srv/a/" and "/srv/a"
    // compare equal.
    auto normal = [](const std::string& path) {
        std::string text = std::filesystem::path(path).lexically_normal().string();
        while (text.size() > 1 && text.back() == '/')
            text.pop_back();
        return text;
    };
    const std::string base = normal(root);
    const std::string full = normal(fullPath);
    if (full.compare(0, base.size(), base) != 0)
        return false;
    if (full.size() == base.size()) {
        relative.clear();
        return true;
    }
    // A common prefix is not enough: "/srv/ab" begins with "/srv/a" but is not below it. The root
    // "/" is exempt because its slash is already part of the prefix.
    if (full[base.size()] != '/' && base != "/")
        return false;
    relative = full.substr(base.size());
    while (!relative.empty() && relative.front() == '/')
        relative.erase(0, 1);
    // split serves as a check here. With root ".." and path "../../x" the prefix matches, but the
    // rest is "../x", which it refuses.
    std::vector<std::string> parts;
    return split(relative, parts);
}

int BeneathPath::openFolderAt(int dirFd, const std::vector<std::string>& parts, size_t count, bool create)
{
    // Works on a duplicate, so the caller keeps dirFd and must close the returned descriptor
    // separately, even when count is 0.
    int fd = ::fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
    for (size_t i = 0; fd >= 0 && i < count && i < parts.size(); ++i) {
        int next = ::openat(fd, parts[i].c_str(), kFolderFlags);
        if (next < 0 && errno == ENOENT && create) {
            // EEXIST means someone else made the folder in between. The second open still refuses
            // it if it is a link.
            if (::mkdirat(fd, parts[i].c_str(), 0700) == 0 || errno == EEXIST)
                next = ::openat(fd, parts[i].c_str(), kFolderFlags);
        }
        ::close(fd);
        // One descriptor is held at a time; a failed open leaves -1 here, which ends the loop and
        // is the result.
        fd = next;
    }
    return fd;
}

int BeneathPath::openFolder(const std::string& root, const std::string& relative, bool create)
{
    std::vector<std::string> parts;
    if (!split(relative, parts))
        return -1;
    std::error_code ec;
    if (create)
        std::filesystem::create_directories(root, ec); // the root is trusted as it is
    // Opened without O_NOFOLLOW, so the root may itself be a link. A failed create_directories is
    // not checked separately, because this open then fails as well.
    const int rootFd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (rootFd < 0)
        return -1;
    const int fd = openFolderAt(rootFd, parts, parts.size(), create);
    ::close(rootFd);
    return fd;
}

bool BeneathPath::makeFolders(const std::string& root, const std::string& relative)
{
    const int fd = openFolder(root, relative, true);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool BeneathPath::stat(const std::string& root, const std::string& relative, struct stat& st)
{
    std::string parent, last;
    if (!splitLast(relative, parent, last))
        return false;
    // No last part means the root itself, which is looked at through a link, unlike everything
    // below it.
    if (last.empty())
        return ::stat(root.c_str(), &st) == 0;
    const int fd = openFolder(root, parent, false);
    if (fd < 0)
        return false;
    const bool found = ::fstatat(fd, last.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    ::close(fd);
    return found;
}

bool BeneathPath::removeAll(const std::string& root, const std::string& relative)
{
    std::string parent, last;
    if (!splitLast(relative, parent, last))
        return false;
    // An empty path deletes the root folder too, not just its contents. Here the root is opened
    // with O_NOFOLLOW, unlike in openFolder.
    if (last.empty()) {
        const int fd = ::open(root.c_str(), kFolderFlags);
        if (fd < 0)
            return errno == ENOENT;
        return removeContentsAt(fd) && (::rmdir(root.c_str()) == 0 || errno == ENOENT);
    }
    const int fd = openFolder(root, parent, false);
    if (fd < 0)
        return noLinks(root, parent); // true when the folder is missing: nothing to remove
    const bool removed = removeEntryAt(fd, last.c_str());
    ::close(fd);
    return removed;
}

bool BeneathPath::noLinks(const std::string& root, const std::string& relative)
{
    std::vector<std::string> parts;
    if (!split(relative, parts))
        return false;
    const int rootFd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (rootFd < 0)
        return errno == ENOENT;
    // From here fd owns the root's descriptor; the loop closes it when it steps into the first
    // part.
    int fd = rootFd;
    bool ok = true;
    for (size_t i = 0; i < parts.size(); ++i) {
        struct stat st
        {
        };
        if (::fstatat(fd, parts[i].c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            // A missing part ends the walk with true, as nothing can exist below it; any other
            // error counts as a refusal.
            ok = errno == ENOENT;
            break;
        }
        const bool last = i + 1 == parts.size();
        // Parts on the way must be folders; the last may also be a regular file, while links,
        // sockets, pipes and devices are refused.
        if (S_ISLNK(st.st_mode) || (!last && !S_ISDIR(st.st_mode))
            || (last && !S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode))) {
            ok = false;
            break;
        }
        if (last)
            break;
        const int next = ::openat(fd, parts[i].c_str(), kFolderFlags);
        ::close(fd);
        fd = next;
        if (fd < 0) {
            ok = false;
            break;
        }
    }
    // fd is -1 when the step into a folder failed, its predecessor being closed already.
    if (fd >= 0)
        ::close(fd);
    return ok;
}

} // namespace pelto
