#pragma once
#include "UpdateManifest.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace AU {
class UpdateCallBack;
}

namespace browla {

// The application updater behind the Browla_Update* operations. A check reads the manifest from
// <UpdateHost>/update/manifest of the shipped config.json; a download fetches the offered package into the
// download folder, checks its size, SHA-256 digest and Ed25519 signature (UpdatePublicKey of config.json) and
// unpacks and checks it beside the application folder; an install checks the unpacked folder again and has
// UpdateInstaller put it in place when the process ends. Nothing downloaded runs before all checks passed.
// Every answer leaves through the registered callback on a worker thread.
class Updater
{
public:
    static Updater& instance();

    void init(AU::UpdateCallBack* callback);
    void checkNewVersion(bool manual);
    void downloadStart();
    void install();
    void exit();
    void release();

    // False with the reason when the application folder cannot be replaced (installed by the system).
    static bool canInstall(std::string& reason);

    static std::string downloadFolder(); // Application Support + "/LumoUpdater/download"
    static constexpr const char* kPackageName = "package";

private:
    struct Job
    {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> cancel;
    };
    struct Offer
    {
        UpdateManifest manifest;
        std::string packageUrl;
        std::string prepared; // the unpacked and checked folder beside the application folder
    };

    Updater() = default;
    void start(Job& job, std::function<void(const std::atomic<bool>&)> work);
    static void cancel(Job& job);
    static void join(Job& job);
    void callBack(const std::function<void(AU::UpdateCallBack*)>& call);
    void dropVerified();

    void runCheck(bool manual, const std::atomic<bool>& cancel);
    void runDownload(const Offer& offer, const std::atomic<bool>& cancel);
    void runInstall();

    std::mutex m_callbackLock;
    AU::UpdateCallBack* m_callback = nullptr;

    std::mutex m_stateLock;
    std::shared_ptr<Offer> m_offer; // the newest version offered by the last check
    std::shared_ptr<Offer> m_verified; // the offer whose package lies checked in the download folder
    std::atomic<bool> m_downloading { false };

    std::mutex m_jobLock;
    Job m_check, m_download, m_install;
};

} // namespace browla
