#include "UpdateService.h"

#include <cjson/cJSON.h>
#include <httplib.h>
#include <openssl/evp.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

UpdateService::UpdateService()
    : UpdateService(Settings())
{ }

UpdateService::UpdateService(Settings settings)
    : m_settings(std::move(settings))
{
    const std::string line = "LumoVenxo demo update package: data only, nothing to run.\n";
    m_package.reserve(m_settings.packageSize);
    while (m_package.size() < m_settings.packageSize)
        m_package += line;
    m_package.resize(m_settings.packageSize);
}

UpdateService::Settings UpdateService::settingsFromEnvironment()
{
    Settings s;
    if (const char* v = std::getenv("DEMO_UPDATE_VERSION"); v && *v)
        s.version = v;
    if (const char* v = std::getenv("DEMO_UPDATE_STRATEGY"); v && *v)
        s.strategy = v;
    if (const char* v = std::getenv("DEMO_UPDATE_RATE"); v && *v)
        s.bytesPerSecond = static_cast<size_t>(std::strtoull(v, nullptr, 10));
    return s;
}

std::string UpdateService::packageSha256() const
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(m_package.data(), m_package.size(), digest, &length, EVP_sha256(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

std::string UpdateService::manifestJson() const
{
    cJSON* root = cJSON_CreateObject();
    cJSON_AddStringToObject(root, "version", m_settings.version.c_str());
    cJSON_AddStringToObject(root, "msg", m_settings.msg.c_str());
    cJSON_AddStringToObject(root, "strategy", m_settings.strategy.c_str());
    cJSON_AddStringToObject(root, "url", "/update/package");
    cJSON_AddNumberToObject(root, "size", static_cast<double>(m_package.size()));
    cJSON_AddStringToObject(root, "sha256", packageSha256().c_str());
    char* text = cJSON_PrintUnformatted(root);
    std::string out = text ? text : "{}";
    cJSON_free(text);
    cJSON_Delete(root);
    return out;
}

void UpdateService::registerOn(httplib::Server& server)
{
    server.Get("/update/manifest", [this](const httplib::Request&, httplib::Response& res) {
        res.set_content(manifestJson(), "application/json");
    });
    server.Get("/update/package", [this](const httplib::Request&, httplib::Response& res) {
        const size_t rate = m_settings.bytesPerSecond;
        res.set_content_provider(m_package.size(), "application/octet-stream",
            [this, rate](size_t offset, size_t length, httplib::DataSink& sink) {
                // Chunks of a tenth of the rate, one every 100 ms.
                const size_t chunk = rate == 0 ? length : std::max<size_t>(1, std::min(length, rate / 10));
                if (rate != 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                return sink.write(m_package.data() + offset, chunk);
            });
    });
}
