#pragma once
#include <QtGlobal>

class QLocalSocket;

// Who is at the other end of a local socket, from the kernel's credentials of the connection.
class LocalPeerCheck
{
public:
    LocalPeerCheck() = delete;

    // True when the peer runs as this user and is the process pid (pid 0 never matches).
    static bool isProcessOfThisUser(QLocalSocket* socket, qint64 pid);
};
