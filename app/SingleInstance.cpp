#include "SingleInstance.h"

#include "CLocalLog.h"
#include "FileManager.h"

#include <SpecialFolders.h>

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

QString socketPath()
{
    return SingleInstance::folder() + QStringLiteral("/instance.sock");
}

// Lines of the guard. The log is made only once the application runs (its flush timer needs the event loop), so
// they wait until then, or until a second start ends.
QStringList& pendingNotes()
{
    static QStringList notes;
    return notes;
}

void note(const QString& text)
{
    pendingNotes().append(QStringLiteral("single instance: ") + text);
}

void writeNotes()
{
    for (const QString& line : qAsConst(pendingNotes()))
        CLocalLog::ShareInstance()->log(line);
    pendingNotes().clear();
}

// Asks the run that holds the lock to come to the front; plain system calls, as no Qt application exists yet.
void askToFront()
{
    const QByteArray path = QFile::encodeName(socketPath());
    sockaddr_un address {};
    if (path.size() >= static_cast<int>(sizeof address.sun_path))
        return;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        (void)!::send(fd, "front\n", 6, MSG_NOSIGNAL);
    else
        note(QStringLiteral("the running copy cannot be asked to come to the front (%1)")
                 .arg(QString::fromLocal8Bit(std::strerror(errno))));
    ::close(fd);
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The lock file, opened without following a link: a link in its place is replaced by a file, a folder in its place
// is locked itself. -1 when nothing can be opened there.
int openLock(const QByteArray& path)
{
    struct stat st
    {
    };
    if (::lstat(path.constData(), &st) == 0 && S_ISLNK(st.st_mode)) {
        ::unlink(path.constData());
        note(QStringLiteral("instance.lock was a link; a file of its own replaces it"));
    } else if (S_ISDIR(st.st_mode)) {
        note(QStringLiteral("instance.lock is a folder; the folder itself is locked"));
        return ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    return ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
}

// Locks fd, waiting up to waitMs while another run holds it. 0, or the errno of the last attempt.
int lockWaiting(int fd, int waitMs)
{
    int locked = ::flock(fd, LOCK_EX | LOCK_NB);
    for (int waited = 0; locked != 0 && errno == EWOULDBLOCK && waited < waitMs; waited += 50) {
        ::usleep(50 * 1000);
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    }
    return locked == 0 ? 0 : errno;
}

} // namespace

SingleInstance& SingleInstance::shared()
{
    static SingleInstance* instance = new SingleInstance;
    return *instance;
}

QString SingleInstance::folder()
{
    return QString::fromStdString(macos::libraryPath()) + QStringLiteral("/LumoVenxo");
}

bool SingleInstance::acquire(int waitMs)
{
    if (m_fd >= 0)
        return true;
    const QByteArray library = QFile::encodeName(QString::fromStdString(macos::libraryPath()));
    const QByteArray dir = QFile::encodeName(folder());
    macos::makeFolder(library.toStdString());
    ::mkdir(dir.constData(), 0700);
    struct stat st
    {
    };
    QByteArray lockPath = dir + "/instance.lock";
    m_frontChannel = true;
    if (::lstat(dir.constData(), &st) == 0 && S_ISLNK(st.st_mode)) {
        // Not followed: the folder above it is locked in its place, and no socket is made through the link.
        note(QStringLiteral("%1 is a link, not followed; the lock is taken on the folder above it and a second start "
                            "cannot bring this one to the front")
                 .arg(folder()));
        lockPath = library;
        m_frontChannel = false;
    } else if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
        note(QStringLiteral("%1 is no folder of this user; this run is not guarded against a second copy")
                 .arg(folder()));
        return true;
    } else if ((st.st_mode & 077) != 0) {
        ::chmod(dir.constData(), 0700);
    }
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int fd
            = m_frontChannel ? openLock(lockPath) : ::open(lockPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            note(QStringLiteral("the lock %1 cannot be opened (%2); this run is not guarded against a second copy")
                     .arg(QFile::decodeName(lockPath), QString::fromLocal8Bit(std::strerror(errno))));
            return true;
        }
        const int error = lockWaiting(fd, waitMs);
        if (error != 0) {
            ::close(fd);
            if (error != EWOULDBLOCK) {
                note(QStringLiteral("the lock %1 cannot be taken (%2); this run is not guarded against a second copy")
                         .arg(QFile::decodeName(lockPath), QString::fromLocal8Bit(std::strerror(error))));
                return true;
            }
            if (m_frontChannel)
                askToFront();
            else
                note(QStringLiteral("the running copy cannot be asked to come to the front (its state folder is a "
                                    "link)"));
            writeNotes();
            return false;
        }
        // Still the file at the path (a start that replaced a link at the same time may have replaced it again).
        struct stat held
        {
        };
        struct stat named
        {
        };
        if (::fstat(fd, &held) == 0 && ::lstat(lockPath.constData(), &named) == 0 && sameFile(held, named)) {
            m_fd = fd;
            return true;
        }
        ::close(fd);
    }
    note(QStringLiteral("the lock %1 keeps being replaced; this run is not guarded against a second copy")
             .arg(QFile::decodeName(lockPath)));
    return true;
}

void SingleInstance::listen(std::function<void()> front)
{
    m_front = std::move(front);
    writeNotes();
    if (m_fd < 0 || m_server || !m_frontChannel)
        return;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // The lock says none runs: whatever is at the socket's path (a killed run's socket, a link, a folder) goes.
    const QByteArray path = QFile::encodeName(socketPath());
    struct stat st
    {
    };
    if (::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode)) {
        macos::removeItem(path.toStdString());
        note(QStringLiteral("instance.sock was a folder; it was removed"));
    } else if (S_ISLNK(st.st_mode)) {
        note(QStringLiteral("instance.sock was a link; it was removed"));
    }
    QLocalServer::removeServer(socketPath());
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onConnection);
    if (!m_server->listen(socketPath()))
        note(QStringLiteral("cannot listen on %1 (%2); a second start cannot bring this one to the front")
                 .arg(socketPath(), m_server->errorString()));
    writeNotes();
}

void SingleInstance::onConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->readAll().contains("front") && m_front)
                m_front();
            socket->disconnectFromServer();
        });
    }
}

void SingleInstance::release()
{
    writeNotes();
    if (m_server) {
        m_server->close();
        delete m_server;
        m_server = nullptr;
    }
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}
