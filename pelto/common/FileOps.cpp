/*
 * Creates, appends to, lists, inspects and removes file-system entries, mixing std::filesystem
 * with POSIX calls where open flags, exact modes or link handling matter. ensurePrivateFolder
 * builds on statOrMakeFolder, which may report something other than a folder, so the type check
 * stays with the caller. The functions share no state; each opens and closes its own descriptors.
 */
#include "FileOps.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace pelto {

bool createFileWithPath(const std::string& path, std::string& error)
{
    std::error_code ec;
    if (fs::is_regular_file(path, ec))
        return true;
    const fs::path parent = fs::path(path).parent_path();
    if (!parent.empty() && !fs::is_directory(parent, ec)) {
        fs::create_directories(parent, ec);
        if (ec) {
            error = ec.message();
            return false;
        }
    }
    // Without O_TRUNC, a file that another process creates after the check above keeps its
    // content.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    ::close(fd);
    return true;
}

// False can follow a partial append, as bytes written before the error stay in the file. Empty
// data still creates the file and returns true.
bool WriteLog(const std::string& path, const std::string& data)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    std::size_t done = 0;
    bool ok = true;
    // write may accept fewer bytes than asked, so the loop resumes at done; a call interrupted by
    // a signal is repeated.
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    ::fsync(fd);
    ::close(fd);
    return ok;
}

// Names are added without the folder, in the order readdir gives them, and entries already in
// names stay.
bool getFileListInFolderWithPath(const std::string& folder, std::vector<std::string>& names, std::string& error)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) {
        error = std::strerror(errno);
        return false;
    }
    while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);
    return true;
}

bool removeFileOfPath(const std::string& path)
{
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(path, ec)))
        return true;
    fs::remove_all(path, ec);
    // The outcome is judged by looking again rather than by ec, so an entry that something else
    // removed meanwhile counts as success.
    return !fs::exists(fs::symlink_status(path, ec));
}

bool isPlainFile(const std::string& path)
{
    struct stat st
    {
    };
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool statOrMakeFolder(const std::string& path, struct stat& st)
{
    if (::lstat(path.c_str(), &st) == 0)
        return true;
    std::error_code ec;
    const fs::path parent = fs::path(path).parent_path();
    if (!parent.empty())
        fs::create_directories(parent, ec);
    // EEXIST means the entry appeared after the first lstat; the second lstat then fills st with
    // whatever is there. The parents above get default permissions, the last folder 0700.
    return (::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) && ::lstat(path.c_str(), &st) == 0;
}

bool ensurePrivateFolder(const std::string& path)
{
    struct stat st
    {
    };
    if (!statOrMakeFolder(path, st) || !S_ISDIR(st.st_mode))
        return false;
    // The mask covers the setuid, setgid and sticky bits too, so 01700 is reset just like 0755.
    if ((st.st_mode & 07777) != 0700)
        ::chmod(path.c_str(), 0700);
    return true;
}

bool getCreationTime(const std::string& path, std::chrono::system_clock::time_point& created)
{
    struct statx info
    {
    };
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME | STATX_CTIME, &info) != 0)
        return false;
    // A successful statx may still lack the birth time; stx_mask tells which fields were really
    // filled.
    const statx_timestamp stamp = (info.stx_mask & STATX_BTIME) ? info.stx_btime : info.stx_ctime;
    created = std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::seconds(stamp.tv_sec) + std::chrono::nanoseconds(stamp.tv_nsec)));
    return true;
}

} // namespace pelto
