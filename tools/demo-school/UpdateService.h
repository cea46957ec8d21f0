#pragma once
#include <cstddef>
#include <string>

namespace httplib {
class Server;
}

// The school's update service for the demo. It offers an update only when a version is set: GET
// /update/manifest then answers that version with its strategy, package URL, size, SHA-256 digest and the
// Ed25519 signature of the package (made with the demo's private key); GET /update/package sends the package
// at a limited rate so the client's progress dialog has something to show. Without a version the manifest names
// the version the client asks with, so the client is up to date.
class UpdateService
{
public:
    struct Settings
    {
        std::string version; // empty: no update offered
        std::string strategy = "promot";
        std::string msg = "演示学校的新版本";
        std::string packagePath; // zip archive of the application folder of that version
        std::string keyPath; // PEM file of the Ed25519 private key
        size_t bytesPerSecond = 4 * 1024 * 1024; // 0: as fast as possible
    };

    explicit UpdateService(Settings settings);

    // DEMO_UPDATE_VERSION, DEMO_UPDATE_STRATEGY, DEMO_UPDATE_PACKAGE, DEMO_UPDATE_KEY and DEMO_UPDATE_RATE
    // (bytes per second).
    static Settings settingsFromEnvironment();

    void registerOn(httplib::Server& server);

    bool offers() const { return !m_signature.empty(); }
    // The manifest for a client that reports clientVersion.
    std::string manifestJson(const std::string& clientVersion) const;

private:
    Settings m_settings;
    std::string m_package;
    std::string m_sha256;
    std::string m_signature;
};
