#include "Consumer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sensors_analytics {

namespace {

// The staging file and its ".tmp" are ours: a link planted in their place is refused, never followed.
int openOwn(const std::string& path, int flags)
{
    const int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0) {
        if (errno == ELOOP)
            std::fprintf(stderr, "analytics: refusing the link at %s\n", path.c_str());
        return -1;
    }
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fprintf(stderr, "analytics: refusing %s (not a regular file)\n", path.c_str());
        ::close(fd);
        return -1;
    }
    if ((flags & O_ACCMODE) != O_RDONLY && (st.st_mode & 07777) != 0600)
        ::fchmod(fd, 0600);
    return fd;
}

bool writeAll(int fd, const std::string& data)
{
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool alive(pid_t pid)
{
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

// The process id a staging name of another process carries ("<staging>.<pid>", or with ".tmp"), else 0.
pid_t ownerOf(const std::string& name, const std::string& base, bool& temporary)
{
    if (name.size() <= base.size() + 1 || name.compare(0, base.size(), base) != 0 || name[base.size()] != '.')
        return 0;
    std::string rest = name.substr(base.size() + 1);
    temporary = rest.size() > 4 && rest.compare(rest.size() - 4, 4, ".tmp") == 0;
    if (temporary)
        rest.resize(rest.size() - 4);
    if (rest.empty() || rest.size() > 9 || rest.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return static_cast<pid_t>(std::stol(rest));
}

// The lock every process takes while it gathers staged records: a file of ours (a link in its place is removed,
// one line), locked when it is still the one at its path.
class StagingLock
{
public:
    explicit StagingLock(const std::string& path)
    {
        for (int attempt = 0; attempt < 3 && m_fd < 0; ++attempt) {
            int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd < 0 && errno == ELOOP) {
                std::fprintf(stderr, "analytics: refusing the link at %s\n", path.c_str());
                ::unlink(path.c_str());
                continue;
            }
            if (fd < 0) {
                if (errno != ENOENT) // no folder yet: nothing to gather either
                    std::fprintf(
                        stderr, "analytics: no lock at %s, nothing of other processes gathered\n", path.c_str());
                return;
            }
            struct stat held
            {
            }, named {};
            while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) { }
            // Another process may have replaced the file meanwhile: the lock counts only on the file still there.
            if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::lstat(path.c_str(), &named) == 0
                && held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
                m_fd = fd;
            } else {
                ::close(fd);
            }
        }
        if (m_fd < 0)
            std::fprintf(stderr, "analytics: no lock at %s, nothing of other processes gathered\n", path.c_str());
    }
    ~StagingLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    StagingLock(const StagingLock&) = delete;
    StagingLock& operator=(const StagingLock&) = delete;
    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

} // namespace

Consumer::Consumer(const ConsumerOptions& options)
    : m_options(options)
    , m_sender(options.serverUrl)
    , m_ownFile(options.stagingFile.empty() ? std::string() : options.stagingFile + "." + std::to_string(::getpid()))
{
    LoadStaged();
}

Consumer::~Consumer() = default;

// Reads one staging file in pieces, over-long lines skipped: a file of any size costs no more memory than the
// limits allow.
void Consumer::ReadStaged(int fd, std::deque<std::string>& staged, std::size_t& stagedBytes, std::size_t& refused)
{
    std::string line;
    bool skipping = false;
    char buffer[64 * 1024];
    auto take = [&] {
        if (!skipping && !line.empty()) {
            stagedBytes += line.size() + 1;
            staged.push_back(std::move(line));
            while (staged.size() > m_options.maxStaged || stagedBytes > m_options.maxStagedBytes) {
                stagedBytes -= staged.front().size() + 1;
                staged.pop_front();
                ++refused;
            }
        }
        line.clear();
        skipping = false;
    };
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) != 0) {
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        const char* p = buffer;
        const char* end = buffer + n;
        while (p < end) {
            const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
            const char* stop = nl ? nl : end;
            if (!skipping) {
                line.append(p, static_cast<std::size_t>(stop - p));
                if (line.size() > m_options.maxRecordBytes) {
                    line.clear();
                    skipping = true;
                    ++refused;
                }
            }
            if (nl)
                take();
            p = nl ? nl + 1 : end;
        }
    }
    take();
}

void Consumer::LoadStaged()
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    if (m_stagedLoaded)
        return;
    m_stagedLoaded = true;
    if (m_options.stagingFile.empty())
        return;
    // Each process stages into a file of its own ("<staging>.<pid>"). At the start it gathers, under a lock all
    // processes take for it, what is left of processes that ended: the file of the former layout, its own pid's
    // (left by an ended process of that id) and those of ended processes. A gathered file goes once its records are
    // staged here, so no record is gathered twice, and no process touches the records of one that runs.
    const StagingLock gathering(m_options.stagingFile + ".lock");
    std::vector<std::string> sources { m_ownFile };
    std::vector<std::string> leftovers;
    if (gathering.held()) {
        sources.push_back(m_options.stagingFile);
        leftovers.push_back(m_options.stagingFile + ".tmp");
        const std::size_t slash = m_options.stagingFile.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : m_options.stagingFile.substr(0, slash);
        const std::string base = m_options.stagingFile.substr(slash == std::string::npos ? 0 : slash + 1);
        if (DIR* dir = ::opendir(folder.c_str())) {
            while (const dirent* entry = ::readdir(dir)) {
                bool temporary = false;
                const pid_t owner = ownerOf(entry->d_name, base, temporary);
                if (owner <= 0 || alive(owner) || owner == ::getpid())
                    continue;
                (temporary ? leftovers : sources).push_back(folder + "/" + entry->d_name);
            }
            ::closedir(dir);
        }
    }
    std::deque<std::string> staged;
    std::size_t stagedBytes = 0;
    std::size_t refused = 0;
    for (const std::string& source : sources) {
        struct stat st
        {
        };
        const bool link = ::lstat(source.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
        const int fd = openOwn(source, O_RDONLY);
        if (fd >= 0) {
            ReadStaged(fd, staged, stagedBytes, refused);
            ::close(fd);
        }
        // A gathered file goes (this process's own is replaced below), as does a link (never its target).
        if ((fd >= 0 || link) && source != m_ownFile)
            leftovers.push_back(source);
    }
    for (std::string& record : staged)
        m_queuedBytes += record.size() + 1;
    m_queue.insert(m_queue.begin(), std::make_move_iterator(staged.begin()), std::make_move_iterator(staged.end()));
    TrimLocked();
    if (refused > 0)
        NoteDroppedLocked("staged records beyond the limits", refused);
    // Gathered files go only once their records are staged here.
    if (PersistLocked()) {
        for (const std::string& leftover : leftovers)
            ::unlink(leftover.c_str());
    }
}

void Consumer::Add(const std::string& record)
{
    if (record.empty() || record.find('\n') != std::string::npos)
        return;
    std::lock_guard<std::mutex> lock(m_queueMutex);
    if (record.size() > m_options.maxRecordBytes) {
        if (!m_refusedNoted) // once a run: a page sending large records would otherwise fill the log
            std::fprintf(stderr, "analytics: refusing records of more than %zu bytes (one of %zu bytes)\n",
                m_options.maxRecordBytes, record.size());
        m_refusedNoted = true;
        return;
    }
    m_queue.push_back(record);
    m_queuedBytes += record.size() + 1;
    if (TrimLocked()) {
        PersistLocked();
        return;
    }
    if (!m_ownFile.empty()) {
        const int fd = openOwn(m_ownFile, O_WRONLY | O_APPEND | O_CREAT);
        if (fd < 0) {
            PersistLocked(); // a link or another kind of file in its place is replaced by a file of ours
            return;
        }
        writeAll(fd, record + '\n');
        ::close(fd);
    }
}

bool Consumer::TrimLocked()
{
    std::size_t dropped = 0;
    std::size_t forBytes = 0;
    while (!m_queue.empty()) {
        const bool overCount = m_queue.size() > m_options.maxStaged;
        if (!overCount && m_queuedBytes + m_inFlightBytes <= m_options.maxStagedBytes)
            break;
        m_queuedBytes -= m_queue.front().size() + 1;
        m_queue.pop_front();
        ++dropped;
        forBytes += overCount ? 0 : 1;
    }
    // Past the record count the oldest go as they always did; a drop for bytes gets a line.
    if (forBytes > 0)
        NoteDroppedLocked("oldest records over the byte limit", forBytes);
    return dropped > 0;
}

void Consumer::NoteDroppedLocked(const char* why, std::size_t count)
{
    if (m_droppedNoted)
        return;
    m_droppedNoted = true; // once per run: a page sending large records would otherwise fill the log
    std::fprintf(stderr, "analytics: dropped %zu %s (%zu records, %zu bytes kept at most)\n", count, why,
        m_options.maxStaged, m_options.maxStagedBytes);
}

bool Consumer::FlushPart(std::size_t partSize, bool dropFailed)
{
    LoadStaged();
    std::lock_guard<std::mutex> sendLock(m_sendMutex);
    std::vector<std::string> batch;
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        batch = TakeBatchLocked(partSize);
        if (batch.empty())
            return true;
    }
    const bool sent = m_sender.Send(JoinBatch(batch));
    std::lock_guard<std::mutex> lock(m_queueMutex);
    if (!sent && !dropFailed)
        PutBackLocked(batch);
    FinishBatchLocked();
    return sent;
}

bool Consumer::Flush()
{
    LoadStaged();
    while (QueuedCount() > 0) {
        if (!FlushPart(30, false))
            return false;
    }
    return true;
}

std::size_t Consumer::QueuedCount() const
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    return m_queue.size();
}

std::vector<std::string> Consumer::QueuedRecords() const
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    return { m_queue.begin(), m_queue.end() };
}

std::vector<std::string> Consumer::TakeBatchLocked(std::size_t n)
{
    n = std::min(n, m_queue.size());
    std::vector<std::string> batch(m_queue.begin(), m_queue.begin() + static_cast<std::ptrdiff_t>(n));
    m_queue.erase(m_queue.begin(), m_queue.begin() + static_cast<std::ptrdiff_t>(n));
    m_inFlightBytes = 0;
    for (const std::string& record : batch)
        m_inFlightBytes += record.size() + 1;
    m_queuedBytes -= m_inFlightBytes;
    m_inFlight = batch;
    return batch;
}

void Consumer::PutBackLocked(const std::vector<std::string>& batch)
{
    std::size_t room = m_queue.size() < m_options.maxStaged ? m_options.maxStaged - m_queue.size() : 0;
    std::size_t bytes = m_queuedBytes;
    auto first = batch.end();
    while (first != batch.begin() && room > 0 && bytes + (first - 1)->size() + 1 <= m_options.maxStagedBytes) {
        --first;
        --room;
        bytes += first->size() + 1;
    }
    m_queue.insert(m_queue.begin(), first, batch.end());
    m_queuedBytes = bytes;
}

void Consumer::FinishBatchLocked()
{
    m_inFlight.clear();
    m_inFlightBytes = 0;
    PersistLocked();
}

std::string Consumer::JoinBatch(const std::vector<std::string>& batch)
{
    std::string body = "[";
    for (std::size_t i = 0; i < batch.size(); ++i) {
        if (i > 0)
            body += ",";
        body += batch[i];
    }
    return body + "]";
}

bool Consumer::PersistLocked()
{
    if (m_ownFile.empty())
        return false;
    // Nothing waits: no file is left behind.
    if (m_inFlight.empty() && m_queue.empty())
        return ::unlink(m_ownFile.c_str()) == 0 || errno == ENOENT;
    // A batch on the wire stays staged: a process that dies mid-send keeps it for the next run.
    const std::string temporary = m_ownFile + ".tmp";
    std::string text;
    text.reserve(m_queuedBytes + m_inFlightBytes);
    for (const std::string& record : m_inFlight)
        (text += record) += '\n';
    for (const std::string& record : m_queue)
        (text += record) += '\n';
    int fd = openOwn(temporary, O_WRONLY | O_CREAT | O_TRUNC);
    if (fd < 0 && ::unlink(temporary.c_str()) == 0) // what was planted there goes, its target stays as it is
        fd = openOwn(temporary, O_WRONLY | O_CREAT | O_EXCL);
    if (fd < 0)
        return false;
    const bool written = writeAll(fd, text);
    if (::close(fd) != 0 || !written) {
        ::unlink(temporary.c_str());
        return false;
    }
    // The rename replaces a link in the staging file's place; it never writes through it.
    return std::rename(temporary.c_str(), m_ownFile.c_str()) == 0;
}

} // namespace sensors_analytics
