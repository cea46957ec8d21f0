/*
 * Builds the surroundings the updater is tested in: a temporary application folder, a local
 * server, signed zip packages and a recorder for the callbacks. A package goes from folderEntries
 * through packageOf to serveSigned, which hashes and signs it and puts manifest and body on the
 * server. The updater finds its folder, config and test authority through environment variables
 * that the fixture sets. The callbacks and the waiting test share the recorder's event list under
 * one mutex.
 */
#pragma once
#include "LocalServer.h"
#include "ScopedEnv.h"
#include "TempHome.h"

#include <browla/UpdateCallBack.h>

#include <minizip/zip.h>
#include <openssl/evp.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <vector>

// One answer of the updater, as text: "newVersion 1.2.0|msg|promot", "progress 10|5", "result SUCCESS|", ...
struct UpdaterEvent
{
    std::string kind;
    std::string detail;
};

// Records every callback; waits for an answer with a time limit.
class RecordingUpdateCallBack : public AU::UpdateCallBack
{
public:
    void onNewVersion(const char* version, const char* msg, const char* strategy) override
    {
        // The text is copied during the call, so the event stays valid after the caller's pointers
        // are gone; none of them may be null.
        add("newVersion", std::string(version) + "|" + msg + "|" + strategy);
    }
    void onVersionLatest(bool manual, const char* version, const char* msg) override
    {
        add("latest", std::string(manual ? "1" : "0") + "|" + version + "|" + msg);
    }
    void onUpdateError(const char* msg) override { add("error", msg); }
    void onDownloadProgress(int64_t total, int64_t trans, int64_t speed) override
    {
        // The speed depends on timing and is left out of the text that tests can compare.
        add("progress", std::to_string(total) + "|" + std::to_string(trans));
        (void)speed;
    }
    void onDownloadResult(const char* rst, const char* error) override
    {
        add("result", std::string(rst) + "|" + error);
    }
    void onExitApp(bool restart, bool reload) override
    {
        add("exit", std::string(restart ? "1" : "0") + "|" + (reload ? "1" : "0"));
    }

    // The first event of that kind after the ones already taken, or an empty kind after the time limit.
    UpdaterEvent waitFor(const std::string& kind, int ms = 5000)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        UpdaterEvent found;
        // The predicate itself takes the event. It runs under m_lock, once before any sleep and
        // again after each wake, so an event recorded before this call is found at once. After a
        // time-out found is still empty and m_taken has not moved.
        m_wake.wait_for(lock, std::chrono::milliseconds(ms), [&] {
            for (size_t i = m_taken; i < m_events.size(); ++i) {
                if (m_events[i].kind == kind) {
                    found = m_events[i];
                    // Events before the match are passed over for good: with newVersion, progress
                    // and result recorded, taking the result sets m_taken to 3, and a later wait
                    // for progress sees only newer ones.
                    m_taken = i + 1;
                    return true;
                }
            }
            return false;
        });
        return found;
    }
    // A copy of the whole record, including events already taken or passed over; it takes nothing.
    std::vector<UpdaterEvent> events()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_events;
    }

private:
    void add(const char* kind, std::string detail)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_events.push_back({ kind, std::move(detail) });
        m_wake.notify_all();
    }

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::vector<UpdaterEvent> m_events;
    // Index of the first event that waitFor may still return; it only grows.
    size_t m_taken = 0;
};

// Gives 64 lower-case hex digits. The same text goes into the manifest and into the signed
// statement, so both must come from one call or be spelled alike.
inline std::string sha256Hex(const std::string& data)
{
    return QCryptographicHash::hash(QByteArray::fromStdString(data), QCryptographicHash::Sha256).toHex().toStdString();
}

// One entry of a test package: a name inside the application folder, its bytes (a link's target) and mode.
struct ZipEntry
{
    std::string name;
    std::string data;
    // The file type bits matter as well as the permissions: with S_IFLNK the entry is a symbolic
    // link and data is its target.
    unsigned mode = S_IFREG | 0644;
};

// A zip archive of the entries with Unix modes, as the update server ships it.
inline std::string zipBytes(
    const std::vector<ZipEntry>& entries, const std::string& scratchPath, int level = Z_DEFAULT_COMPRESSION)
{
    zipFile zip = zipOpen64(scratchPath.c_str(), APPEND_STATUS_CREATE);
    for (const ZipEntry& e : entries) {
        zip_fileinfo info {};
        // A Unix mode sits in the upper 16 bits of the external attributes: S_IFREG | 0644 is
        // 0x81A4 and is stored as 0x81A40000.
        info.external_fa = static_cast<uLong>(e.mode) << 16;
        // The 3 in (3 << 8) | 20 names Unix as the system the entry was made on, which tells a
        // reader to take the upper attribute bits as a mode. The negative window bits ask for raw
        // deflate data without a zlib header, as the zip format needs.
        zipOpenNewFileInZip4_64(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, level, 0,
            -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, (3 << 8) | 20, 0, 0);
        zipWriteInFileInZip(zip, e.data.data(), static_cast<unsigned>(e.data.size()));
        zipCloseFileInZip(zip);
    }
    // The central directory is written here, so the file can be read back only after this.
    zipClose(zip, nullptr);
    QFile f(QString::fromStdString(scratchPath));
    const std::string bytes = f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
    // The scratch file goes at once, so the next package can use the same path.
    f.remove();
    return bytes;
}

// An Ed25519 key pair of the update server; signs a package's statement as the server does.
class UpdateSigningKey
{
public:
    UpdateSigningKey()
    {
        // Each object gets a fresh random pair, so a second object serves as a signer whose key
        // the application does not know.
        EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        EVP_PKEY_keygen_init(ctx);
        EVP_PKEY_keygen(ctx, &m_key);
        EVP_PKEY_CTX_free(ctx);
    }
    ~UpdateSigningKey() { EVP_PKEY_free(m_key); }
    std::string publicKeyBase64() const
    {
        unsigned char raw[32];
        // Holds the buffer's size on the way in and the number of bytes written on the way out; a
        // raw Ed25519 key fills the 32 bytes.
        size_t length = sizeof raw;
        EVP_PKEY_get_raw_public_key(m_key, raw, &length);
        return QByteArray(reinterpret_cast<const char*>(raw), static_cast<int>(length)).toBase64().toStdString();
    }
    std::string sign(const std::string& version, const std::string& sha256) const
    {
        // The statement ties the version to the digest, so a signature for 1.1.0 fits neither
        // another version nor other package bytes.
        const std::string text = "LumoVenxo update " + version + " sha256:" + sha256;
        unsigned char signature[64];
        size_t length = sizeof signature;
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        // Ed25519 does its own hashing: the digest argument must be null, and the text is signed
        // in one call instead of in updates.
        EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, m_key);
        EVP_DigestSign(ctx, signature, &length, reinterpret_cast<const unsigned char*>(text.data()), text.size());
        EVP_MD_CTX_free(ctx);
        return QByteArray(reinterpret_cast<const char*>(signature), static_cast<int>(length)).toBase64().toStdString();
    }

private:
    EVP_PKEY* m_key = nullptr;
};

// The main program of a test package: it writes its arguments (one a line) to $LUMO_TEST_OUT, then, when
// report is set, reports "started <its config's version>" to the installing process.
inline std::string mainProgramScript(bool report, const std::string& tail = "")
{
    // The file is written under a .tmp name and then renamed, so a test that polls for it cannot
    // read it half written.
    std::string script = "#!/bin/sh\n"
                         "printf '%s\\n' \"$@\" > \"$LUMO_TEST_OUT.tmp\"\n"
                         "echo \"rolled back: $LUMO_UPDATE_ROLLED_BACK\" >> \"$LUMO_TEST_OUT.tmp\"\n"
                         "mv \"$LUMO_TEST_OUT.tmp\" \"$LUMO_TEST_OUT\"\n";
    // The report comes after the rename: whoever has received it can read the arguments file at
    // once. The version is taken from the config.json next to the running script, so it tells
    // which folder was really started.
    if (report)
        script += "v=$(sed -n 's/.*\"version\": *\"\\([^\"]*\\)\".*/\\1/p' "
                  "\"$(dirname \"$0\")/../Resources/config.json\")\n"
                  "printf 'started %s\\n' \"$v\" > /proc/self/fd/$LUMO_UPDATE_STARTED_FD\n";
    return script + tail;
}

// A manifest text for the given version and package.
inline std::string manifestJson(const std::string& version, const std::string& strategy, const std::string& url,
    long long size, const std::string& sha256, const std::string& msg = "新版本", const std::string& signature = "")
{
    QJsonObject o;
    // Without a signature the field is absent, not empty.
    if (!signature.empty())
        o.insert("signature", QString::fromStdString(signature));
    o.insert("version", QString::fromStdString(version));
    o.insert("msg", QString::fromStdString(msg));
    o.insert("strategy", QString::fromStdString(strategy));
    o.insert("url", QString::fromStdString(url));
    o.insert("size", static_cast<double>(size));
    o.insert("sha256", QString::fromStdString(sha256));
    return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString();
}

// A temporary home with an application folder (apps/LumoVenxo.app) whose shipped config.json is of version
// 1.0.0, names an HTTPS test server as "UpdateHost" and the test key as "UpdatePublicKey"; the server's test CA is
// the updater's extra authority.
class UpdaterServerFixture
{
public:
    UpdaterServerFixture()
        : server(LocalServer::Scheme::Https)
    {
        // Started before writeConfig, which needs the server's address. A constructor cannot use
        // ASSERT, so the outcome is kept for the test to check.
        started = server.start();
        appFolder = home.path() + "/apps/LumoVenxo.app";
        resources = appFolder + "/Contents/Resources";
        QDir().mkpath(resources);
        for (const char* program : kPrograms)
            writeFile(appFolder + "/" + program, "#!/bin/sh\n", 0755);
        writeConfig(server.baseUrl());
        env.set("LUMO_RESOURCES_DIR", resources.toStdString());
        env.set("LUMO_APP_FOLDER", appFolder.toStdString());
        env.set("LUMO_UPDATE_CA_FILE", server.caCertPath());
    }

    // The order counts: folderEntries keeps it, and tests pick or drop a program by its index,
    // with 0 as the main program.
    static constexpr const char* kPrograms[3]
        = { "Contents/MacOS/LumoVenxo", "Contents/Frameworks/LumoVenxo Helper.app/Contents/MacOS/LumoVenxo Helper",
              "Contents/Frameworks/brenzosdk.app/Contents/MacOS/brenzosdk" };

    // Makes missing parent folders and replaces an existing file. The mode is set by chmod after
    // the write, so it also applies to a file that was there before and is not cut down by the
    // umask.
    static void writeFile(const QString& path, const std::string& data, int mode = 0644)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(data.data(), static_cast<qint64>(data.size()));
        f.close();
        ::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(mode));
    }

    static std::string configJson(const std::string& version, const std::string& updateHost, const std::string& key)
    {
        QJsonObject o;
        o.insert("version", QString::fromStdString(version));
        o.insert("ChannelID", "linux");
        o.insert("UpdateHost", QString::fromStdString(updateHost));
        if (!key.empty())
            o.insert("UpdatePublicKey", QString::fromStdString(key));
        return QJsonDocument(o).toJson().toStdString();
    }

    // Can be called again during a test to change the host or to leave out the key; the version
    // stays 1.0.0.
    void writeConfig(const std::string& updateHost, bool withKey = true)
    {
        writeFile(resources + "/config.json", configJson("1.0.0", updateHost, withKey ? key.publicKeyBase64() : ""));
    }

    // The entries of an application folder of the given version: the three programs (mainProgram as the main
    // program's text) and config.json.
    std::vector<ZipEntry> folderEntries(
        const std::string& configVersion, const std::string& mainProgram = "#!/bin/sh\n")
    {
        std::vector<ZipEntry> entries;
        entries.push_back({ kPrograms[0], mainProgram, S_IFREG | 0755 });
        entries.push_back({ kPrograms[1], "#!/bin/sh\n", S_IFREG | 0755 });
        entries.push_back({ kPrograms[2], "#!/bin/sh\n", S_IFREG | 0755 });
        entries.push_back(
            { "Contents/Resources/config.json", configJson(configVersion, server.baseUrl(), key.publicKeyBase64()) });
        return entries;
    }
    std::string packageOf(const std::vector<ZipEntry>& entries)
    {
        return zipBytes(entries, (home.path() + "/scratch.zip").toStdString());
    }
    // Serves a signed manifest for the version and the package.
    void serveSigned(const std::string& version, const std::string& package, const std::string& strategy = "promot")
    {
        // One digest serves both the manifest field and the signed statement. The package url is
        // given as a bare path, without a host.
        const std::string digest = sha256Hex(package);
        serveManifest(manifestJson(version, strategy, "/update/package", static_cast<long long>(package.size()), digest,
            "新版本", key.sign(version, digest)));
        servePackage(package);
    }
    // Folders beside the application folder that an update made.
    QStringList preparedFolders() const
    {
        // The names start with a dot, so QDir::Hidden is needed. A link to a folder is listed too,
        // as QDir::NoSymLinks is not given.
        return QDir(home.path() + "/apps").entryList({ ".LumoVenxo.app.update-*" }, QDir::Dirs | QDir::Hidden);
    }
    // Read from disk at each call, so it shows a swap as soon as it is done; a missing or
    // unreadable file gives an empty string.
    std::string installedVersion() const
    {
        QFile f(resources + "/config.json");
        return f.open(QIODevice::ReadOnly)
            ? QJsonDocument::fromJson(f.readAll()).object().value("version").toString().toStdString()
            : std::string();
    }

    void serveManifest(const std::string& json)
    {
        server.setReply("GET", "/update/manifest", { 200, json, {}, 0, false });
    }
    void servePackage(const std::string& body, int delayMs = 0)
    {
        server.setReply("GET", "/update/package", { 200, body, {}, delayMs, false });
    }

    QString downloadFolder() const { return home.appSupport() + "/LumoUpdater/download"; }

    // Members go in reverse order: the server first, then the environment comes back, and the home
    // folder those variables point into goes last.
    TempHome home;
    UpdateSigningKey key;
    ScopedEnv env;
    LocalServer server;
    QString appFolder;
    QString resources;
    bool started = false;
};
