#pragma once
#include <cstdint>
#include <string>

namespace browla {

// The update server's answer: the newest version with its message, strategy and package.
//   {"version": "1.2.0", "msg": "...", "strategy": "promot", "url": "/update/package", "size": 1234,
//    "sha256": "<64 hex digits>", "signature": "<base64>"}
struct UpdateManifest
{
    std::string version;
    std::string msg;
    std::string strategy;
    std::string url;
    int64_t size = 0;
    std::string sha256; // lower-case hex
    std::string signature; // base64 Ed25519 signature of the package's statement (UpdateSignature)

    // Reads the version and message; when requirePackage is set also a strategy, a package URL, a positive
    // size and a 64-digit hex digest. False with the reason in error otherwise.
    static bool parse(const std::string& json, bool requirePackage, UpdateManifest& out, std::string& error);

    // Dotted versions compared part by part, numerically where both parts are numbers: < 0, 0 or > 0.
    static int compareVersions(const std::string& a, const std::string& b);
};

} // namespace browla
