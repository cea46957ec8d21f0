/*
 * Asks the kernel for the peer's credentials and needs both user and pid to match; a null socket
 * or a failed query counts as no match.
 */
#include "LocalPeerCheck.h"

#include <QLocalSocket>

#include <sys/socket.h>
#include <unistd.h>

bool LocalPeerCheck::isProcessOfThisUser(QLocalSocket* socket, qint64 pid)
{
    if (!socket || pid <= 0)
        return false;
    ucred cred {};
    socklen_t len = sizeof(cred);
    if (::getsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    return cred.uid == ::getuid() && cred.pid == static_cast<pid_t>(pid);
}
