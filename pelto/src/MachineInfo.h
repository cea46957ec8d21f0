#pragma once
#include <string>
#include <utility>

namespace pelto {

// Machine facts without a GUI toolkit: the network interfaces of /sys/class/net and the connected display
// modes of /sys/class/drm. Both roots can be pointed elsewhere for tests.
class MachineInfo
{
public:
    // The first non-loopback interface (by name) with a non-zero address, as lower-case hex without separators.
    static std::string macAddress(std::string* interfaceName = nullptr);
    // Width and height of the first connected display; 0 and 0 when no display is reachable.
    static std::pair<int, int> screenSize();

    static void setNetClassRoot(const std::string& root); // empty: /sys/class/net
    static void setDrmClassRoot(const std::string& root); // empty: /sys/class/drm
};

} // namespace pelto
