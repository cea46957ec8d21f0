#pragma once
#include <string>

namespace browla {

// Machine id from a network-class folder (like /sys/class/net) and a machine-id file (like /etc/machine-id):
// the upper-case hex MD5 of the MAC text of the first interface by name that is not a loopback and has a
// non-zero address; without one, the MD5 of the machine-id file's first line; empty when neither exists.
std::string machineIdFrom(const std::string& netClassDir, const std::string& machineIdFile);

} // namespace browla
