// brenzosdk: the SDK sub-process. "--type=sdk --handle=0x<parent pid> <server> <local> <setting> <remote> &"
// runs the classroom-SDK side; "--type=dm --handle=0x<parent pid> <server> <device time-out ms> &" the device check.
#include "CDeviceManagerClient.h"
#include "CLocalLog.h"
#include "OrvaleClient.h"

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

int main(int argc, char** argv)
{
    const char* type = argc > 1 ? argv[1] : "";
    if (std::strcmp(type, "--type=sdk") == 0) {
        if (argc < 7 || std::strncmp(argv[2], "--handle=0x", 11) != 0) {
            std::fprintf(stderr,
                "brenzosdk: usage: --type=sdk --handle=0x<pid> <server> <local> <setting> "
                "<remote> &\n");
            return 2;
        }
        const unsigned long handle = std::strtoul(argv[2] + 11, nullptr, 16);
        OrvaleClient client;
        client.run(argc, argv, handle, QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]),
            QString::fromLocal8Bit(argv[5]), QString::fromLocal8Bit(argv[6]));
        // SDK threads may still be running: leave without tearing down what they could touch.
        std::fflush(nullptr);
        ::_exit(0);
    }
    if (std::strcmp(type, "--type=dm") == 0) {
        if (argc < 5 || std::strncmp(argv[2], "--handle=0x", 11) != 0) {
            std::fprintf(stderr, "brenzosdk: usage: --type=dm --handle=0x<pid> <server> <timeout ms> &\n");
            return 2;
        }
        const unsigned long handle = std::strtoul(argv[2] + 11, nullptr, 16);
        // Returns only when the device manager cannot be used; the parent sees that as a crash.
        CDeviceManagerClient::shareInstance()->run(
            argc, argv, handle, QString::fromLocal8Bit(argv[3]), std::atoi(argv[4]));
        std::fflush(nullptr);
        ::_exit(1);
    }
    std::fprintf(stderr, "brenzosdk: unknown role \"%s\"; expected --type=sdk or --type=dm\n", type);
    return 2;
}
