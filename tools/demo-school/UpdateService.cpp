/*
 * Hashes and signs one update package at start-up, then serves its manifest and its bytes over
 * HTTP. The constructor does the file and key work in a chain: package bytes to hex digest, then
 * version and digest to signature. A non-empty signature is the one sign that the whole chain
 * succeeded, and both routes depend on it through offers(). The handlers only read what the
 * constructor stored, so they need no lock, but they hold this object's address: it must stay
 * alive while the server serves.
 */
#include "UpdateService.h"

#include <cjson/cJSON.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <thread>

namespace {

std::string readWhole(const std::string& path)
{
    // Binary mode keeps the bytes as they are on disk, since digest, size and download must agree.
    // A file that cannot be opened gives the same empty string as an empty file.
    std::ifstream in(path, std::ios::binary);
    return in ? std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()) : std::string();
}

std::string sha256Hex(const std::string& data)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha256(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string out;
    // High nibble first: 0xA7 becomes "a7", and the 32 bytes of SHA-256 become 64 lowercase
    // digits. The same text goes into the signed statement and the manifest.
    for (unsigned int i = 0; i < length; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

// The Ed25519 signature (base64) of the statement the client checks: "LumoVenxo update <version> sha256:<hex>".
std::string sign(const std::string& keyPath, const std::string& version, const std::string& sha256)
{
    FILE* f = std::fopen(keyPath.c_str(), "r");
    if (!f)
        return std::string();
    EVP_PKEY* key = PEM_read_PrivateKey(f, nullptr, nullptr, nullptr);
    std::fclose(f);
    if (!key)
        return std::string();
    const std::string text = "LumoVenxo update " + version + " sha256:" + sha256;
    unsigned char signature[64];
    size_t length = sizeof signature;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    // Ed25519 takes no separate digest, hence the null digest type, and OpenSSL signs with it in
    // one call over the whole message.
    const bool ok = ctx && EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key) == 1
        && EVP_DigestSign(ctx, signature, &length, reinterpret_cast<const unsigned char*>(text.data()), text.size())
            == 1;
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(key);
    if (!ok)
        return std::string();
    // 64 signature bytes encode to 88 characters plus a closing NUL, 89 in all; n does not count
    // the NUL.
    unsigned char encoded[128];
    const int n = EVP_EncodeBlock(encoded, signature, static_cast<int>(length));
    return std::string(reinterpret_cast<const char*>(encoded), static_cast<size_t>(n));
}

} // namespace

UpdateService::UpdateService(Settings settings)
    : m_settings(std::move(settings))
{
    // Without a version no file is read and nothing is logged. With one, a failed read or
    // signature is logged below and the service runs on without an offer.
    if (m_settings.version.empty())
        return;
    m_package = readWhole(m_settings.packagePath);
    if (!m_package.empty()) {
        m_sha256 = sha256Hex(m_package);
        m_signature = sign(m_settings.keyPath, m_settings.version, m_sha256);
    }
    if (m_signature.empty())
        std::cerr << "demo-school: no update offered: cannot read or sign the package " << m_settings.packagePath
                  << " with " << m_settings.keyPath << std::endl;
}

UpdateService::Settings UpdateService::settingsFromEnvironment()
{
    Settings s;
    if (const char* v = std::getenv("DEMO_UPDATE_VERSION"); v && *v)
        s.version = v;
    if (const char* v = std::getenv("DEMO_UPDATE_STRATEGY"); v && *v)
        s.strategy = v;
    if (const char* v = std::getenv("DEMO_UPDATE_PACKAGE"); v && *v)
        s.packagePath = v;
    if (const char* v = std::getenv("DEMO_UPDATE_KEY"); v && *v)
        s.keyPath = v;
    // Text that does not start with a number parses as 0, which switches the pacing off.
    if (const char* v = std::getenv("DEMO_UPDATE_RATE"); v && *v)
        s.bytesPerSecond = static_cast<size_t>(std::strtoull(v, nullptr, 10));
    return s;
}

std::string UpdateService::manifestJson(const std::string& clientVersion) const
{
    cJSON* root = cJSON_CreateObject();
    if (offers()) {
        cJSON_AddStringToObject(root, "version", m_settings.version.c_str());
        cJSON_AddStringToObject(root, "msg", m_settings.msg.c_str());
        cJSON_AddStringToObject(root, "strategy", m_settings.strategy.c_str());
        cJSON_AddStringToObject(root, "url", "/update/package");
        cJSON_AddNumberToObject(root, "size", static_cast<double>(m_package.size()));
        cJSON_AddStringToObject(root, "sha256", m_sha256.c_str());
        cJSON_AddStringToObject(root, "signature", m_signature.c_str());
    } else {
        // "0" is the answer to a request without a version parameter.
        cJSON_AddStringToObject(root, "version", clientVersion.empty() ? "0" : clientVersion.c_str());
        cJSON_AddStringToObject(root, "msg", "已是最新版本");
    }
    char* text = cJSON_PrintUnformatted(root);
    // Printing can return null when memory runs out; the reply is then still valid JSON.
    std::string out = text ? text : "{}";
    cJSON_free(text);
    cJSON_Delete(root);
    return out;
}

void UpdateService::registerOn(httplib::Server& server)
{
    server.Get("/update/manifest", [this](const httplib::Request& req, httplib::Response& res) {
        res.set_content(manifestJson(req.get_param_value("version")), "application/json");
    });
    server.Get("/update/package", [this](const httplib::Request&, httplib::Response& res) {
        if (!offers()) {
            res.status = 404;
            return;
        }
        // The default of 4194304 bytes a second gives chunks of 419430 bytes, so a 10 MiB package
        // takes 26 of them, about 2.6 s. A rate below 10 divides to 0; the lower bound of 1 keeps
        // such a download moving.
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
