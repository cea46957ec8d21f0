/*
 * Asks the kernel who is at the other end of a local socket and compares the answer with an
 * expected process.
 */
#include "PeerCredentials.h"

#include <sys/socket.h>
#include <unistd.h>

namespace cefhost {

PeerCredentials PeerCredentials::of(int socketDescriptor)
{
    PeerCredentials result;
    struct ucred cred = {};
    socklen_t len = sizeof cred;
    if (socketDescriptor >= 0 && getsockopt(socketDescriptor, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0) {
        result.pid = cred.pid;
        result.uid = cred.uid;
    }
    return result;
}

bool PeerCredentials::matches(long long expectedPid) const
{
    // An unknown peer has pid 0 and fails here, even against an expected 0.
    return pid > 0 && expectedPid > 0 && static_cast<long long>(pid) == expectedPid && uid == getuid();
}

} // namespace cefhost
