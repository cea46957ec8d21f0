#pragma once
#include <cstdint>

namespace AU {

// The updater's callback; called on the updater's threads. Texts are UTF-8.
class UpdateCallBack
{
public:
    // strategy: "force", "promot" or "background".
    virtual void onNewVersion(const char* version, const char* msg, const char* strategy) = 0;
    virtual void onVersionLatest(bool manual, const char* version, const char* msg) = 0;
    virtual void onUpdateError(const char* msg) = 0;
    // Sizes in bytes, speed in bytes per second.
    virtual void onDownloadProgress(int64_t totalSize, int64_t transSize, int64_t speed) = 0;
    // rst: "SUCCESS", "CANCEL", "FAILED" or "IGNORE".
    virtual void onDownloadResult(const char* rst, const char* error) = 0;
    virtual void onExitApp(bool restart, bool reload) = 0;

protected:
    ~UpdateCallBack() = default; // the updater never deletes its callback
};

} // namespace AU

// Registers the callback; answers arrive through it from any thread.
void Browla_UpdateInit(AU::UpdateCallBack* callback);
// Answer: onNewVersion, onVersionLatest (manual comes back) or onUpdateError.
void Browla_UpdateCheckNewVersion(bool manual);
// Downloads the offered package: onDownloadProgress, then onDownloadResult.
void Browla_UpdateDownloadStart();
// Installs the downloaded package when the program ends; onExitApp(restart) follows: with restart the new
// version starts with the same arguments once this process has ended.
void Browla_UpdateInstall();
// Ends the current check or download.
void Browla_UpdateExit();
// Releases the updater; may be called more than once.
void Browla_UpdateRelease();
// False when the application folder cannot be replaced by the user (installed by the system's package manager).
bool Browla_UpdateCanInstall();
