#pragma once

#include <sys/types.h>

namespace cefhost {

// Process and user of the other end of a connected local socket (0 / -1 when unknown).
struct PeerCredentials
{
    pid_t pid = 0;
    uid_t uid = static_cast<uid_t>(-1);

    static PeerCredentials of(int socketDescriptor);
    // True when the peer is process expectedPid and runs as this process's user.
    bool matches(long long expectedPid) const;
};

} // namespace cefhost
