#pragma once
#include <cstddef>
#include <string>

namespace httplib {
class Server;
}

// The school's update service for the demo: GET /update/manifest answers the newest version with its
// strategy, package URL, size and SHA-256 digest; GET /update/package sends the package (harmless filler
// bytes, never meant to run) at a limited rate so the client's progress dialog has something to show.
class UpdateService
{
public:
    struct Settings
    {
        std::string version = "9.9.0";
        std::string strategy = "promot";
        std::string msg = "演示学校的新版本";
        size_t packageSize = 3 * 1024 * 1024;
        size_t bytesPerSecond = 1024 * 1024; // 0: as fast as possible
    };

    UpdateService();
    explicit UpdateService(Settings settings);

    // Settings from DEMO_UPDATE_VERSION, DEMO_UPDATE_STRATEGY and DEMO_UPDATE_RATE (bytes per second).
    static Settings settingsFromEnvironment();

    void registerOn(httplib::Server& server);

    std::string manifestJson() const;
    const std::string& package() const { return m_package; }
    std::string packageSha256() const;

private:
    Settings m_settings;
    std::string m_package;
};
