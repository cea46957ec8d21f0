#include "SingleInstance.h"

#include <SpecialFolders.h>

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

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
    ::close(fd);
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
    const QByteArray dir = QFile::encodeName(folder());
    QDir().mkpath(QString::fromStdString(macos::libraryPath()));
    ::mkdir(dir.constData(), 0700);
    struct stat st
    {
    };
    if (::lstat(dir.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return true; // a link or no folder: this run goes on unguarded rather than not at all
    if ((st.st_mode & 077) != 0)
        ::chmod(dir.constData(), 0700);
    const int fd = ::open((dir + "/instance.lock").constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return true;
    int locked = ::flock(fd, LOCK_EX | LOCK_NB);
    for (int waited = 0; locked != 0 && errno == EWOULDBLOCK && waited < waitMs; waited += 50) {
        ::usleep(50 * 1000);
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    }
    if (locked != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        if (held)
            askToFront();
        return !held;
    }
    m_fd = fd;
    return true;
}

void SingleInstance::listen(std::function<void()> front)
{
    m_front = std::move(front);
    if (m_fd < 0 || m_server)
        return;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(socketPath()); // a killed run's socket; the lock says none runs
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onConnection);
    m_server->listen(socketPath());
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
