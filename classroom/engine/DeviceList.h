#pragma once
#include <QString>

#include <map>
#include <memory>
#include <vector>

// The shared shape of the camera and microphone lists: devices in the order added, a look-up by display name,
// and a counter per reported name that numbers repeats ("N", "N 2", "N 3", ...).
template <typename Device> class DeviceList
{
public:
    std::vector<std::shared_ptr<Device>> devices;
    std::map<QString, std::shared_ptr<Device>> byName;
    std::map<QString, int> repeatCounters;

    // Empties the whole list, counters included, so that a new report of the same devices gives the same names.
    void Clear()
    {
        devices.clear();
        byName.clear();
        repeatCounters.clear();
    }

    void add(std::shared_ptr<Device> device)
    {
        if (!device)
            return;
        const QString reported = device->name;
        for (const auto& known : devices) {
            if (known->name != reported)
                continue;
            if (known->id != device->id) {
                auto counter = repeatCounters.find(reported);
                const int number = counter == repeatCounters.end() ? 2 : counter->second + 1;
                device->name = QString("%1 %2").arg(reported).arg(number);
                repeatCounters[reported] = number;
            }
            break;
        }
        devices.push_back(device);
        byName[device->name] = device;
    }

    std::shared_ptr<Device> find(const QString& name) const
    {
        auto it = byName.find(name);
        return it == byName.end() ? std::shared_ptr<Device>() : it->second;
    }
};
