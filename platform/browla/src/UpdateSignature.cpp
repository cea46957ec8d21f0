/*
 * Builds the text an update signature covers and checks an Ed25519 signature over it with OpenSSL.
 * verify vouches only for the version and digest strings it is given; the caller must itself
 * compare that digest with the package's bytes, as Updater::runDownload does beforehand.
 */
#include "UpdateSignature.h"

#include <QByteArray>

#include <openssl/evp.h>

#include <memory>

namespace browla {

std::string UpdateSignature::statement(const std::string& version, const std::string& sha256Hex)
{
    // The signer must produce this text byte for byte; a changed space or upper-case hex digits
    // make every signature fail.
    return "LumoVenxo update " + version + " sha256:" + sha256Hex;
}

bool UpdateSignature::verify(const std::string& publicKeyBase64, const std::string& version,
    const std::string& sha256Hex, const std::string& signatureBase64, std::string& error)
{
    if (publicKeyBase64.empty()) {
        error = "no update public key configured";
        return false;
    }
    // Without this flag Qt skips characters that are not base64 instead of reporting them.
    const auto strict = QByteArray::AbortOnBase64DecodingErrors;
    const auto key = QByteArray::fromBase64Encoding(QByteArray::fromStdString(publicKeyBase64), strict);
    if (!key || key.decoded.size() != 32) {
        error = "the update public key is not a base64 Ed25519 key";
        return false;
    }
    const auto signature = QByteArray::fromBase64Encoding(QByteArray::fromStdString(signatureBase64), strict);
    if (signatureBase64.empty() || !signature || signature.decoded.size() != 64) {
        error = "the package has no valid signature";
        return false;
    }
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
        EVP_PKEY_new_raw_public_key(
            EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(key.decoded.constData()), 32),
        EVP_PKEY_free);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    const std::string text = statement(version, sha256Hex);
    // Ed25519 hashes internally, so no digest is named and the text goes in with one call. Only 1
    // means a match; errors may be negative and must not count as true.
    const bool ok = pkey && ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) == 1
        && EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.decoded.constData()), 64,
               reinterpret_cast<const unsigned char*>(text.data()), text.size())
            == 1;
    if (!ok)
        error = "the package signature does not match the update public key";
    return ok;
}

} // namespace browla
