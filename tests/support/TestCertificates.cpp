/*
 * Makes a short-lived CA and a server certificate signed by it, and writes them with the server's
 * key as PEM files into a fresh temporary folder. generate() creates the folder, registers it in a
 * process-wide set, then makes the keys, the CA, the server certificate and the files in that
 * order, since each step needs the one before. The folder goes away with the object or on the next
 * generate(); the set lets an exit handler remove those whose object was never destroyed.
 */
#include "TestCertificates.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>
#include <unistd.h>

namespace {

struct PkeyFree
{
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct X509Free
{
    void operator()(X509* x) const { X509_free(x); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using Cert = std::unique_ptr<X509, X509Free>;

std::string lastSslError(const char* what)
{
    // Takes the oldest error in OpenSSL's queue for this thread, which is usually nearest to the
    // cause, and removes it from the queue.
    char buf[256] = {};
    ERR_error_string_n(ERR_get_error(), buf, sizeof(buf));
    return std::string(what) + ": " + buf;
}

Pkey newKey()
{
    return Pkey(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
}

bool addExtension(X509* cert, X509* issuer, int nid, const char* value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The context supplies the certificates from which the "hash" and "keyid" values are computed,
    // so the subject's public key must be set before this is called.
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext)
        return false;
    const bool ok = X509_add_ext(cert, ext, -1) == 1;
    // X509_add_ext stores a copy, so the extension made here is freed whether or not adding it
    // worked.
    X509_EXTENSION_free(ext);
    return ok;
}

// A certificate for key, signed by issuerKey; issuer null makes it self-signed.
Cert makeCert(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey, bool isCa)
{
    Cert cert(X509_new());
    if (!cert)
        return nullptr;
    // Version numbers start at zero, so 2 means X.509 v3, the version that allows extensions.
    X509_set_version(cert.get(), 2);
    unsigned char serial[16];
    RAND_bytes(serial, sizeof(serial));
    // Clearing the top bit keeps the serial within 16 bytes when encoded as a positive integer: a
    // first byte of 0xF3 becomes 0x73 and needs no leading zero byte.
    serial[0] &= 0x7f;
    BIGNUM* bn = BN_bin2bn(serial, sizeof(serial), nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()));
    BN_free(bn);
    // Validity starts an hour in the past, which tolerates a slightly slow clock, and ends two
    // days from now.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 2L * 24 * 3600);
    X509_set_pubkey(cert.get(), key);

    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Lumo Test"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    // A self-signed certificate is its own signer, so its subject name must be complete before it
    // is copied as the issuer name.
    X509* signer = issuer ? issuer : cert.get();
    X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));

    bool ok = true;
    if (isCa) {
        ok = ok && addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
        ok = ok && addExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
        ok = ok && addExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
    } else {
        ok = ok && addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
        ok = ok && addExtension(cert.get(), signer, NID_key_usage, "critical,digitalSignature,keyEncipherment");
        ok = ok && addExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
        ok = ok && addExtension(cert.get(), signer, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
        // Copied from the issuer's subject key identifier, which is why the CA branch adds one.
        ok = ok && addExtension(cert.get(), signer, NID_authority_key_identifier, "keyid");
    }
    // Signing comes last because the signature covers all the fields and extensions set above.
    if (!ok || X509_sign(cert.get(), issuerKey ? issuerKey : key, EVP_sha256()) <= 0)
        return nullptr;
    return cert;
}

bool writePem(const std::string& path, X509* cert, EVP_PKEY* key)
{
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f)
        return false;
    const bool ok = cert ? PEM_write_X509(f, cert) == 1
                         : PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    // The file is closed even after a failed write, and the result of fclose counts because
    // buffered data may reach the disk only then.
    return std::fclose(f) == 0 && ok;
}

void removeFiles(const std::string& dir)
{
    for (const char* name : { "/ca.pem", "/server.pem", "/server.key" })
        unlink((dir + name).c_str());
    // Removes the folder only if it is empty, so a file with another name in it would keep it in
    // place.
    rmdir(dir.c_str());
}

// Folders still present when the process ends (a server that was never destroyed) are removed at exit.
struct Leftovers
{
    std::mutex mutex;
    std::set<std::string> dirs;
};

Leftovers& leftovers()
{
    // The instance is never deleted, so its mutex and set are still usable in the exit handler;
    // the static initializer registers that handler once.
    static Leftovers* instance = [] {
        auto* l = new Leftovers;
        std::atexit([] {
            std::lock_guard<std::mutex> lock(leftovers().mutex);
            for (const std::string& dir : leftovers().dirs)
                removeFiles(dir);
            leftovers().dirs.clear();
        });
        return l;
    }();
    return *instance;
}

} // namespace

TestCertificates::TestCertificates() = default;

TestCertificates::~TestCertificates()
{
    removeFolder();
}

bool TestCertificates::generate()
{
    removeFolder();
    const char* tmp = std::getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/lumo-test-ca-XXXXXX";
    if (!mkdtemp(templ.data())) {
        m_error = "cannot create a temporary folder";
        return false;
    }
    // mkdtemp has replaced the X characters in place, so templ now holds the real path.
    // Registering it at once means that a failure in a later step still leaves the folder to be
    // cleaned up.
    m_dir = templ;
    {
        std::lock_guard<std::mutex> lock(leftovers().mutex);
        leftovers().dirs.insert(m_dir);
    }

    Pkey caKey = newKey();
    Pkey serverKey = newKey();
    if (!caKey || !serverKey) {
        m_error = lastSslError("key generation");
        return false;
    }
    Cert ca = makeCert(caKey.get(), "Lumo Test CA", nullptr, nullptr, true);
    if (!ca) {
        m_error = lastSslError("CA certificate");
        return false;
    }
    Cert server = makeCert(serverKey.get(), "127.0.0.1", ca.get(), caKey.get(), false);
    if (!server) {
        m_error = lastSslError("server certificate");
        return false;
    }
    if (!writePem(caCertPath(), ca.get(), nullptr) || !writePem(serverCertPath(), server.get(), nullptr)
        || !writePem(serverKeyPath(), nullptr, serverKey.get())) {
        m_error = "cannot write the PEM files";
        return false;
    }
    return true;
}

// Does nothing without a folder, and clears m_dir at the end, so repeated calls are harmless.
void TestCertificates::removeFolder()
{
    if (m_dir.empty())
        return;
    removeFiles(m_dir);
    {
        std::lock_guard<std::mutex> lock(leftovers().mutex);
        leftovers().dirs.erase(m_dir);
    }
    m_dir.clear();
}
