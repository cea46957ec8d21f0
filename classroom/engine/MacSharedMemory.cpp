/*
 * Carries a block of bytes between two processes through a file that both map, with a system
 * semaphore keeping their accesses apart. The creating side makes the file and the semaphore, the
 * other side opens both under the same key, so setKey() comes first and create() must have run
 * before attach(). After that, write() and read() copy under the semaphore, while lock() and
 * unlock() let a caller work in the mapping itself. Static helpers choose the private folder, name
 * new keys and clear away what ended processes left behind.
 */
#include "MacSharedMemory.h"

#include "sdkutil.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUuid>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// True when path is a real folder (not a link) of this user that nobody else may enter.
bool isPrivateFolder(const QByteArray& path)
{
    struct stat st
    {
    };
    if (::lstat(path.constData(), &st) != 0)
        return false;
    // The mask 077 picks the group and other bits: mode 0750 leaves 050 and is refused, mode 0700
    // leaves 0 and passes. As lstat does not follow links, a link to a good folder fails the
    // S_ISDIR test.
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

bool makePrivateFolder(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    // An existing folder is accepted here, since the check below decides whether it is private;
    // mkdir alone would say nothing about its owner or mode.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    return isPrivateFolder(native);
}

} // namespace

ISharedMemory* createSharedMemory()
{
    return new MacSharedMemory();
}

MacSharedMemory::MacSharedMemory()
    : m_semaphore(QString(), 0, QSystemSemaphore::Open)
{ }

MacSharedMemory::~MacSharedMemory()
{
    release();
}

QString MacSharedMemory::segmentFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // A runtime folder that is unset, not private or not writable is no error: the temporary
    // folder is tried next. Both sides must see the same environment to arrive at the same path.
    if (!runtime.isEmpty() && isPrivateFolder(QFile::encodeName(runtime))) {
        const QString folder = runtime + "/lumovenxo";
        if (makePrivateFolder(folder))
            return folder;
    }
    const QString folder = QDir::tempPath() + QString("/lumovenxo-%1").arg(::getuid());
    return makePrivateFolder(folder) ? folder : QString();
}

QString MacSharedMemory::segmentPath(const QString& key)
{
    const QString folder = segmentFolder();
    return folder.isEmpty() ? QString() : folder + "/" + key;
}

QString MacSharedMemory::newKey()
{
    return QString("lumo-%1-%2").arg(::getpid()).arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
}

int MacSharedMemory::sweepEndedRuns()
{
    const QString folder = segmentFolder();
    if (folder.isEmpty())
        return 0;
    // Matches the names newKey() makes: "lumo-4711-" followed by a uuid captures 4711. A file with
    // another name gets pid 0 below and is left alone.
    static const QRegularExpression owned(QStringLiteral("^lumo-(\\d+)-[0-9a-f-]+$"));
    int swept = 0;
    for (const QString& key : QDir(folder).entryList(QDir::Files | QDir::System | QDir::Hidden)) {
        const QRegularExpressionMatch m = owned.match(key);
        const pid_t pid = m.hasMatch() ? static_cast<pid_t>(m.captured(1).toLongLong()) : 0;
        // Signal 0 sends nothing and just tests whether the process exists. ESRCH alone proves
        // that it is gone; EPERM means it lives under another user. If the pid has been given to a
        // new process, the file stays for a later sweep.
        if (pid <= 0 || ::kill(pid, 0) == 0 || errno != ESRCH)
            continue;
        {
            // Opened as its creator: going out of scope removes the semaphore and its key file.
            QSystemSemaphore semaphore(key + "sem", 0, QSystemSemaphore::Create);
        }
        const QByteArray native = QFile::encodeName(folder + "/" + key);
        struct stat st
        {
        };
        if (::lstat(native.constData(), &st) == 0 && !S_ISDIR(st.st_mode) && ::unlink(native.constData()) == 0)
            ++swept;
    }
    if (swept > 0)
        sdkutil::log("swept %d shared-memory segments of ended runs", swept);
    return swept;
}

void MacSharedMemory::setKey(const QString& key)
{
    m_key = key;
}

bool MacSharedMemory::mapFile(int size)
{
    void* address = ::mmap(nullptr, static_cast<size_t>(size), PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, 0);
    if (address == MAP_FAILED)
        return false;
    m_address = address;
    m_attached = true;
    return true;
}

bool MacSharedMemory::create(int size)
{
    // A slash in the key would lead the path out of the private folder.
    if (m_attached || size <= 0 || m_key.isEmpty() || m_key.contains('/'))
        return false;
    // The count starts at 1, so the first acquire succeeds and one side at a time holds the
    // segment.
    m_semaphore.setKey(m_key + "sem", 1, QSystemSemaphore::Create);
    m_size = size;
    const QString path = segmentPath(m_key);
    const QByteArray native = QFile::encodeName(path);
    // O_EXCL makes the call fail when the name exists, so a file made by someone else is never
    // taken over.
    m_fd = path.isEmpty() ? -1 : ::open(native.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (m_fd < 0) {
        sdkutil::log("Could not open tmp file'");
        qDebug() << "MacSharedMemory Could not open tmp file";
        return false;
    }
    // From here on release() removes the file; a failure below clears the path again after its own
    // unlink.
    m_createdPath = path;
    // The pages are reserved now: a sparse file on a full folder would fault (SIGBUS) at the first frame instead.
    const int reserved = ::posix_fallocate(m_fd, 0, size);
    if (reserved != 0)
        sdkutil::log("Could not reserve %d bytes for '%s': %s", size, native.constData(), std::strerror(reserved));
    if (reserved != 0 || !mapFile(size)) {
        sdkutil::log("Could not mmap '%s'", native.constData());
        qDebug() << "MacSharedMemory Could not mma";
        ::close(m_fd);
        m_fd = -1;
        ::unlink(native.constData());
        m_createdPath.clear();
        return false;
    }
    return true;
}

bool MacSharedMemory::attach(int size)
{
    if (m_attached || size <= 0 || m_key.isEmpty() || m_key.contains('/'))
        return false;
    m_semaphore.setKey(m_key + "sem", 0, QSystemSemaphore::Open);
    m_size = size;
    const QString path = segmentPath(m_key);
    const QByteArray native = QFile::encodeName(path);
    m_fd = path.isEmpty() ? -1 : ::open(native.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (m_fd < 0) {
        sdkutil::log("Could not open tmp file'");
        return false;
    }
    // Only a complete segment of this user is mapped: a short file would fault on access.
    struct stat st
    {
    };
    // The descriptor is examined, not the path, so the file checked is the very one that gets
    // mapped.
    const bool usable = ::fstat(m_fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid()
        && st.st_size >= static_cast<off_t>(size);
    if (!usable || !mapFile(size)) {
        sdkutil::log("Could not mmap '%s'", native.constData());
        qDebug() << "MacSharedMemory attach fail";
        ::close(m_fd);
        m_fd = -1;
        return false;
    }
    return true;
}

bool MacSharedMemory::isAttached()
{
    return m_attached;
}

// Can be called repeatedly, as the members go back to their unattached values. The path is set by
// create() alone, so an attached side unmaps without removing the creator's file.
void MacSharedMemory::release()
{
    if (m_address)
        ::munmap(m_address, static_cast<size_t>(m_size));
    if (m_fd >= 0)
        ::close(m_fd);
    m_address = nullptr;
    m_fd = -1;
    m_attached = false;
    if (!m_createdPath.isEmpty()) {
        ::unlink(QFile::encodeName(m_createdPath).constData());
        m_createdPath.clear();
    }
}

void MacSharedMemory::detach()
{
    release();
}

void MacSharedMemory::write(const void* source, int length)
{
    if (!m_address || length <= 0 || !m_semaphore.acquire())
        return;
    // A longer source is cut to the segment: 500 bytes into a segment of 300 copies 300.
    std::memcpy(m_address, source, static_cast<size_t>(qMin(length, m_size)));
    m_semaphore.release();
}

void* MacSharedMemory::lock(int length)
{
    // Unlike write() and read(), a length beyond the segment is refused, not cut. After a non-null
    // result the semaphore stays held until unlock(); after null, unlock() must not be called, as
    // it would raise the count.
    if (!m_address || length <= 0 || length > m_size || !m_semaphore.acquire())
        return nullptr;
    return m_address;
}

void MacSharedMemory::unlock()
{
    m_semaphore.release();
}

void MacSharedMemory::read(void* destination, int length)
{
    if (!m_address || length <= 0 || !m_semaphore.acquire())
        return;
    std::memcpy(destination, m_address, static_cast<size_t>(qMin(length, m_size)));
    m_semaphore.release();
}
