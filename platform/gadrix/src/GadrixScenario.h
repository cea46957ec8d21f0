#pragma once
#include <string>
#include <vector>

namespace gadrix {

// One synthetic device. select: result of choosing it; open: result of starting it (recording, playout or
// the camera). Microphones and cameras deliver dataCount blocks, the first after dataAfterMs (negative:
// never), then one every dataIntervalMs.
struct SimDevice
{
    std::string name;
    bool select = true;
    bool open = true;
    int dataAfterMs = 50;
    int dataCount = 3;
    int dataIntervalMs = 20;
};

struct GadrixScenario
{
    bool valid = true; // false: the named file could not be read or is no JSON object
    bool init = true;
    std::vector<SimDevice> microphones;
    std::vector<SimDevice> cameras;
    std::vector<SimDevice> speakers;

    // The file named by LUMO_GADRIX_SCENARIO, or one device of each kind when the variable is unset.
    static GadrixScenario load();
    static GadrixScenario parse(const std::string& json);
};

} // namespace gadrix
