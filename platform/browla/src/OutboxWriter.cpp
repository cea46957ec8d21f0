/*
 * Opens, locks, writes and closes the file on each call, keeping no descriptor between calls;
 * append supplies the outbox path and makes its folder, appendTo does the rest.
 */
#include "OutboxWriter.h"

#include "BundlePaths.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace browla {

std::string OutboxWriter::outboxPath()
{
    return cacheFolderPath() + "/analytics_outbox.jsonl";
}

bool OutboxWriter::append(const std::string& line)
{
    ensureCacheFolder();
    return appendTo(outboxPath(), line);
}

bool OutboxWriter::appendTo(const std::string& path, const std::string& line)
{
    // The outbox lies in our own folder: a link in its place is refused, never followed (one line per run).
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        static std::atomic<bool> reported { false };
        // O_NOFOLLOW makes open fail with ELOOP on a link; exchange lets just the first thread
        // here print.
        if (errno == ELOOP && !reported.exchange(true))
            std::fprintf(stderr, "analytics: refusing the link at %s\n", path.c_str());
        return false;
    }
    int rc;
    // A signal can interrupt the wait for the lock. Another error skips the write loop, so nothing
    // is written unlocked.
    do {
        rc = ::flock(fd, LOCK_EX);
    } while (rc != 0 && errno == EINTR);
    bool ok = rc == 0;
    size_t done = 0;
    // write may take fewer bytes than asked: after 60 of 100, the next pass sends the last 40.
    while (ok && done < line.size()) {
        const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
        if (n > 0)
            done += static_cast<size_t>(n);
        else if (n < 0 && errno == EINTR)
            continue;
        else
            ok = false;
    }
    ::flock(fd, LOCK_UN);
    ::close(fd);
    return ok;
}

} // namespace browla
