#pragma once
// What a child process inherits: the socket inodes of this process's TCP connections to a port, and the socket
// inodes a freshly started child holds (header only, Linux /proc).
#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

extern char** environ;

namespace inherited {

// Inodes of the IPv4 TCP sockets whose remote end is 127.0.0.1:port (the client sides of connections to it).
inline std::set<std::string> connectionsTo(unsigned short port)
{
    std::set<std::string> inodes;
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line); // the heading
    char remote[32];
    std::snprintf(remote, sizeof remote, "0100007F:%04X", port);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, rem, state, queues, timer, retransmits, uid, timeout, inode;
        fields >> slot >> local >> rem >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
        if (rem == remote)
            inodes.insert(inode);
    }
    return inodes;
}

// The socket inodes held by a child started now with posix_spawn (it inherits what is not close-on-exec).
inline std::set<std::string> heldByAChild()
{
    std::set<std::string> inodes;
    pid_t child = -1;
    char sleepPath[] = "/bin/sleep";
    char seconds[] = "30";
    char* argv[] = { sleepPath, seconds, nullptr };
    if (posix_spawn(&child, sleepPath, nullptr, nullptr, argv, environ) != 0)
        return { "no child" };
    const std::string folder = "/proc/" + std::to_string(child) + "/fd";
    // The child has run exec once its command line names sleep.
    for (int i = 0; i < 500; ++i) {
        std::ifstream cmdline("/proc/" + std::to_string(child) + "/cmdline");
        std::string name;
        std::getline(cmdline, name, '\0');
        if (name == sleepPath)
            break;
        usleep(10000);
    }
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            char target[256] = {};
            const std::string link = folder + "/" + entry->d_name;
            const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
            const std::string text(target, length > 0 ? std::size_t(length) : 0);
            if (text.rfind("socket:[", 0) == 0)
                inodes.insert(text.substr(8, text.size() - 9));
        }
        closedir(dir);
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return inodes;
}

} // namespace inherited
