#pragma once
#include <string>

namespace browla {

// The update server signs each package with Ed25519: the signature covers the statement below, which names the
// version and the package's SHA-256 digest, so a package signed for one version cannot be offered as another.
// The public key is "UpdatePublicKey" of the shipped config.json: the 32 raw key bytes in base64.
class UpdateSignature
{
public:
    // "LumoVenxo update <version> sha256:<lower-case hex digest>"
    static std::string statement(const std::string& version, const std::string& sha256Hex);

    // True when signatureBase64 is a valid signature of the statement under publicKeyBase64; false with the
    // reason otherwise (no key, a malformed key or signature, a wrong signature).
    static bool verify(const std::string& publicKeyBase64, const std::string& version, const std::string& sha256Hex,
        const std::string& signatureBase64, std::string& error);
};

} // namespace browla
