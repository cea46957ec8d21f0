/*
 * File helpers over POSIX calls and std::filesystem that report failure through their result.
 * Removal and folder creation decide success by looking at the path afterwards, while replaceFile
 * checks each step of its write and removes its temporary file if one fails.
 */
#include "FileManager.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <stdlib.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace macos {

bool removeItem(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    // The error code overload avoids exceptions; its result is not used, since the check below
    // decides. A path that was already missing therefore counts as removed.
    fs::remove_all(path, ec);
    return !fs::exists(fs::symlink_status(path, ec));
}

bool makeFolder(const std::string& path, bool withParents)
{
    if (path.empty())
        return false;
    // Leading slashes are skipped so that no empty name is passed to mkdir. "/a//b/c" makes "/a",
    // then "/a//b", then the whole path.
    std::string::size_type slash = withParents ? path.find_first_not_of('/') : std::string::npos;
    if (!withParents && ::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    while (slash != std::string::npos) {
        slash = path.find('/', slash);
        const std::string part = path.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (slash != std::string::npos)
            slash = path.find_first_not_of('/', slash);
    }
    // EEXIST is also what mkdir reports for a plain file, so only this check tells a folder. It
    // follows links, so a link to a folder is accepted.
    struct stat st = {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool replaceFile(const std::string& path, const std::string& data, std::string& error)
{
    // The temporary file sits in the same folder because rename replaces atomically only within
    // one filesystem.
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC); // mode 0600
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    QFile file;
    // DontCloseHandle keeps fd open past file.close(), leaving fsync and close to be called and
    // checked here.
    bool ok = file.open(fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle)
        && file.write(data.data(), static_cast<qint64>(data.size())) == static_cast<qint64>(data.size())
        && file.flush();
    if (!ok) {
        error = file.errorString().toStdString();
    } else if (::fsync(fd) != 0) {
        error = std::strerror(errno);
        ok = false;
    }
    file.close();
    // close stands first in the expression so that the descriptor is released even after an
    // earlier failure.
    ok = ::close(fd) == 0 && ok;
    if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = std::strerror(errno);
        ok = false;
    }
    if (!ok)
        ::unlink(temporary.c_str());
    return ok;
}

} // namespace macos
