/*
 * Runs the update in three steps, check, download and install, each as a job on its own thread
 * that answers through the registered callback. A check leaves its result in m_offer, a download
 * turns that into an unpacked folder in m_verified, and an install takes this folder and hands it
 * to UpdateInstaller. Three locks divide the state: m_jobLock for the threads, m_stateLock for the
 * two offers and m_callbackLock for the callback. The functions at the end expose the single
 * Updater to the host program.
 */
#include "Updater.h"

#include "BundlePaths.h"
#include "SpecialFolders.h"
#include "UpdateInstaller.h"
#include "UpdatePackage.h"
#include "UpdateSignature.h"
#include "UpdateTransfer.h"
#include "browla/UpdateCallBack.h"

#include <FileManager.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace browla {

namespace {

// 65536 bytes; a longer manifest makes the check fail instead of filling memory.
constexpr size_t kManifestMaxBytes = 64 * 1024;

struct ShippedConfig
{
    std::string updateHost, version, channel, publicKey;
};

// Reads the file anew on each call. If it is missing, all fields stay empty: an empty host ends
// the check with an error, and an empty key makes the signature check refuse the package.
ShippedConfig readShippedConfig()
{
    ShippedConfig c;
    QFile f(QString::fromStdString(shippedConfigPath()));
    if (!f.open(QIODevice::ReadOnly))
        return c;
    const QJsonObject root = QJsonDocument::fromJson(f.readAll()).object();
    c.updateHost = root.value(QLatin1String("UpdateHost")).toString().trimmed().toStdString();
    c.version = root.value(QLatin1String("version")).toString().toStdString();
    c.channel = root.value(QLatin1String("ChannelID")).toString().toStdString();
    c.publicKey = root.value(QLatin1String("UpdatePublicKey")).toString().trimmed().toStdString();
    // The manifest path is appended with its own leading slash, so "host//" is cut to "host".
    while (!c.updateHost.empty() && c.updateHost.back() == '/')
        c.updateHost.pop_back();
    return c;
}

} // namespace

Updater& Updater::instance()
{
    // Never destroyed: worker threads may still run while the process ends.
    static Updater* updater = new Updater;
    return *updater;
}

std::string Updater::downloadFolder()
{
    return macos::applicationSupportPath() + "/LumoUpdater/download";
}

bool Updater::canInstall(std::string& reason)
{
    return UpdateInstaller::folderWritable(UpdateInstaller::applicationFolder(), reason);
}

// The unpacked folder of an earlier download goes when no install will use it.
void Updater::dropVerified()
{
    std::shared_ptr<Offer> verified;
    {
        std::lock_guard<std::mutex> lock(m_stateLock);
        // Taking the pointer out under the lock ensures that either this method or runInstall gets
        // the folder, not both. The deletion, which may take long, then runs without the lock.
        verified.swap(m_verified);
    }
    if (verified && !verified->prepared.empty())
        macos::removeItem(verified->prepared);
}

void Updater::init(AU::UpdateCallBack* callback)
{
    std::lock_guard<std::mutex> lock(m_callbackLock);
    m_callback = callback;
}

// The lock is held during the call, so init and release wait for a running callback and the old
// object is not used after they return. For the same reason a callback must not call init or
// release on its own thread: the mutex is not recursive.
void Updater::callBack(const std::function<void(AU::UpdateCallBack*)>& call)
{
    std::lock_guard<std::mutex> lock(m_callbackLock);
    if (m_callback)
        call(m_callback);
}

// Replaces the job's earlier run: that one is told to stop and waited for, so two runs of one job
// do not overlap. The caller blocks meanwhile.
void Updater::start(Job& job, std::function<void(const std::atomic<bool>&)> work)
{
    std::lock_guard<std::mutex> lock(m_jobLock);
    cancel(job);
    join(job);
    // A fresh flag for each run, as the old one stays set. The thread shares ownership, so the
    // flag lives as long as the work that reads it.
    job.cancel = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> token = job.cancel;
    job.thread = std::thread([work = std::move(work), token] { work(*token); });
}

// Only raises the flag; the work ends when it next looks at it. A job that was never started has
// no flag.
void Updater::cancel(Job& job)
{
    if (job.cancel)
        job.cancel->store(true);
}

void Updater::join(Job& job)
{
    // A thread cannot wait for itself, so a call from the job's own thread passes over the join.
    if (job.thread.joinable() && job.thread.get_id() != std::this_thread::get_id())
        job.thread.join();
}

void Updater::checkNewVersion(bool manual)
{
    start(m_check, [this, manual](const std::atomic<bool>& cancel) { runCheck(manual, cancel); });
}

void Updater::runCheck(bool manual, const std::atomic<bool>& cancel)
{
    const ShippedConfig config = readShippedConfig();
    auto fail = [this](const std::string& error) {
        callBack([&](AU::UpdateCallBack* cb) { cb->onUpdateError(error.c_str()); });
    };
    if (config.updateHost.empty()) {
        fail("no update host configured");
        return;
    }
    const std::string url = config.updateHost + "/update/manifest?version=" + UpdateTransfer::escape(config.version)
        + "&channel=" + UpdateTransfer::escape(config.channel);
    std::string body, error;
    if (!UpdateTransfer::fetchText(url, kManifestMaxBytes, cancel, body, error)) {
        // A canceled check ends without a message, since the failure was asked for.
        if (!cancel.load())
            fail("update check failed: " + error);
        return;
    }
    if (cancel.load())
        return;
    UpdateManifest manifest;
    // The first pass needs only version and message, because an answer without a newer version
    // need not describe a package. The full requirements apply in the second pass below.
    if (!UpdateManifest::parse(body, false, manifest, error)) {
        fail(error);
        return;
    }
    // An equal or older version also withdraws an earlier offer, so downloadStart cannot fetch it
    // any more. Parts compare as numbers: 1.10.0 is newer than 1.9.0.
    if (UpdateManifest::compareVersions(manifest.version, config.version) <= 0) {
        {
            std::lock_guard<std::mutex> lock(m_stateLock);
            m_offer.reset();
        }
        callBack(
            [&](AU::UpdateCallBack* cb) { cb->onVersionLatest(manual, config.version.c_str(), manifest.msg.c_str()); });
        return;
    }
    // Keeps a version that failed to start from being offered again and again; a different version
    // string passes.
    if (UpdateInstaller::rolledBackVersion() == manifest.version) {
        fail("the update to " + manifest.version + " did not start and was put back");
        return;
    }
    // Filled completely before it is published, so a download sees either the previous offer or
    // the whole new one. A running download keeps its own through the shared pointer.
    auto offer = std::make_shared<Offer>();
    if (!UpdateManifest::parse(body, true, offer->manifest, error)
        || !UpdateTransfer::resolve(url, manifest.url, offer->packageUrl, error)) {
        fail(error);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_stateLock);
        // Stored before onNewVersion is called, so that a download requested in answer to it finds
        // the offer.
        m_offer = offer;
    }
    if (cancel.load())
        return;
    callBack([&](AU::UpdateCallBack* cb) {
        cb->onNewVersion(manifest.version.c_str(), manifest.msg.c_str(), manifest.strategy.c_str());
    });
}

void Updater::downloadStart()
{
    std::shared_ptr<Offer> offer;
    {
        std::lock_guard<std::mutex> lock(m_stateLock);
        offer = m_offer;
    }
    auto ignore
        = [this](const char* why) { callBack([&](AU::UpdateCallBack* cb) { cb->onDownloadResult("IGNORE", why); }); };
    if (!offer) {
        ignore("no new version offered");
        return;
    }
    // Tests and sets in one step, so of two simultaneous calls just one goes on. Without it, start
    // would cancel the running download in favour of the new one.
    if (m_downloading.exchange(true)) {
        ignore("download already running");
        return;
    }
    start(m_download, [this, offer](const std::atomic<bool>& cancel) {
        runDownload(*offer, cancel);
        // Cleared after runDownload has delivered its result; until then further calls are
        // answered with IGNORE.
        m_downloading = false;
    });
}

void Updater::runDownload(const Offer& offer, const std::atomic<bool>& cancel)
{
    auto result = [this](const char* rst, const std::string& error) {
        callBack([&](AU::UpdateCallBack* cb) { cb->onDownloadResult(rst, error.c_str()); });
    };
    // The previous folder goes first, so a download that fails leaves nothing to install. Write
    // access is tested before the transfer, to avoid fetching a package that could not be put in
    // place.
    dropVerified();
    std::string reason;
    if (!canInstall(reason)) {
        result("FAILED", reason);
        return;
    }
    const std::string folder = downloadFolder();
    if (!makePath(folder, 0700)) {
        result("FAILED", "cannot create " + folder);
        return;
    }
    const std::string path = folder + "/" + kPackageName;
    std::string digest, error;
    bool canceled = false;
    const auto progress = [this](int64_t total, int64_t done, int64_t speed) {
        callBack([&](AU::UpdateCallBack* cb) { cb->onDownloadProgress(total, done, speed); });
    };
    const bool ok = UpdateTransfer::download(
        offer.packageUrl, path, offer.manifest.size, cancel, progress, digest, canceled, error);
    // ok means the full announced size arrived; the digest must also equal the manifest's. The
    // file is removed in either case, and a cancel is reported apart from a failure.
    if (!ok || digest != offer.manifest.sha256) {
        ::unlink(path.c_str());
        if (canceled)
            result("CANCEL", error);
        else
            result("FAILED", ok ? std::string("package digest does not match") : error);
        return;
    }
    // Only a package signed with the shipped key is unpacked, and only a checked folder is offered for the install.
    auto verified = std::make_shared<Offer>(offer);
    // At this point the manifest's digest is known to equal that of the downloaded file, so a
    // signature over it covers these bytes.
    const bool signedOk = UpdateSignature::verify(
        readShippedConfig().publicKey, offer.manifest.version, offer.manifest.sha256, offer.manifest.signature, error);
    // prepare runs only after a good signature; otherwise error keeps the reason from verify. It
    // receives verified->prepared, the folder later used by the install.
    const bool prepared = signedOk
        && UpdateInstaller::prepare(
            path, UpdateInstaller::applicationFolder(), offer.manifest.version, verified->prepared, error);
    ::unlink(path.c_str());
    if (!prepared) {
        result("FAILED", error);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_stateLock);
        m_verified = verified;
    }
    result("SUCCESS", std::string());
}

void Updater::install()
{
    start(m_install, [this](const std::atomic<bool>&) { runInstall(); });
}

void Updater::runInstall()
{
    std::shared_ptr<Offer> verified;
    {
        std::lock_guard<std::mutex> lock(m_stateLock);
        // Takes the folder out of the shared state, so a second install call finds nothing until
        // another download has succeeded.
        verified.swap(m_verified);
    }
    auto fail = [this](const std::string& error) {
        callBack([&](AU::UpdateCallBack* cb) { cb->onUpdateError(error.c_str()); });
    };
    if (!verified) {
        fail("no checked package to install");
        return;
    }
    // The folder is checked again: it may have been changed since the download.
    std::string error;
    if (!UpdatePackage::verifyFolder(verified->prepared, verified->manifest.version, error)) {
        macos::removeItem(verified->prepared);
        fail(error);
        return;
    }
    // A silent install goes in when the program ends and starts with the next start; the others restart now.
    const bool restart = verified->manifest.strategy != "background";
    // Scheduled before the host is asked to exit. With the strategy "promot" restart is true, with
    // "background" false.
    UpdateInstaller::schedule(
        verified->prepared, UpdateInstaller::applicationFolder(), verified->manifest.version, restart);
    callBack([restart](AU::UpdateCallBack* cb) { cb->onExitApp(restart, false); });
}

// Asks check and download to stop without waiting for them. An install is left alone, as it does
// not look at its flag.
void Updater::exit()
{
    std::lock_guard<std::mutex> lock(m_jobLock);
    cancel(m_check);
    cancel(m_download);
}

void Updater::release()
{
    {
        // The callback goes first, so jobs that are still finishing no longer reach the host's
        // object.
        std::lock_guard<std::mutex> lock(m_callbackLock);
        m_callback = nullptr;
    }
    std::lock_guard<std::mutex> lock(m_jobLock);
    // Waits for all three before the offers are cleared; a job still running could otherwise store
    // a new one afterwards. The install ignores the flag and is waited for to its end.
    for (Job* job : { &m_check, &m_download, &m_install }) {
        cancel(*job);
        join(*job);
    }
    {
        std::lock_guard<std::mutex> state(m_stateLock);
        m_offer.reset();
    }
    dropVerified();
}

} // namespace browla

// This and the functions below forward to the one Updater, which is created on first use. Results
// of the started jobs arrive through the callback, on the worker threads.
void Browla_UpdateInit(AU::UpdateCallBack* callback)
{
    browla::Updater::instance().init(callback);
}

void Browla_UpdateCheckNewVersion(bool manual)
{
    browla::Updater::instance().checkNewVersion(manual);
}

void Browla_UpdateDownloadStart()
{
    browla::Updater::instance().downloadStart();
}

void Browla_UpdateInstall()
{
    browla::Updater::instance().install();
}

void Browla_UpdateExit()
{
    browla::Updater::instance().exit();
}

void Browla_UpdateRelease()
{
    browla::Updater::instance().release();
}

bool Browla_UpdateCanInstall()
{
    std::string reason;
    // Only the answer is passed on; the reason is dropped here, but runDownload makes the same
    // test and reports it.
    return browla::Updater::canInstall(reason);
}
