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
// download folder and checks its size and SHA-256 digest; an install checks the file again and stages it for
// the next start (the package and a marker in the staged folder). Downloaded files are never run, unpacked or
// loaded. Every answer leaves through the registered callback on a worker thread.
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

    static std::string downloadFolder(); // Application Support + "/LumoUpdater/download"
    static std::string stagedFolder(); // Application Support + "/LumoUpdater/staged"
    static constexpr const char* kPackageName = "package";
    static constexpr const char* kMarkerName = "staged.json";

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
    };

    Updater() = default;
    void start(Job& job, std::function<void(const std::atomic<bool>&)> work);
    static void cancel(Job& job);
    static void join(Job& job);
    void callBack(const std::function<void(AU::UpdateCallBack*)>& call);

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
