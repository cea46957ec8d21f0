#pragma once
#include <string>

namespace browla {

// Puts a prepared update in place of the application folder. The package is unpacked and checked beside the
// installed folder while the program runs; when the process ends (after its main loop, once everything is
// written) the two folders change places in one step (renameat2 with RENAME_EXCHANGE). With a restart the new
// main program is started with this process's arguments and must report, through a pipe named by
// LUMO_UPDATE_STARTED_FD, that its loop runs; then the old folder is removed. When it does not report within the
// start time-out (LUMO_UPDATE_START_TIMEOUT_MS, 60000) the folders change back and the old version is started
// again, with LUMO_UPDATE_ROLLED_BACK naming the version that failed. Without a restart the old folder stays
// until the new version's first start removes it. A program that ends without running the install (killed, or
// ended through _exit) leaves it to a watcher child forked when the install was scheduled, which runs it once
// the program is gone (LUMO_UPDATE_WATCHER=0 forks none).
class UpdateInstaller
{
public:
    // $LUMO_APP_FOLDER (tests), else the application folder of the running program.
    static std::string applicationFolder();
    // True when the user may replace the folder (it and its parent are writable); else the reason.
    static bool folderWritable(const std::string& appFolder, std::string& reason);

    // Unpacks and checks the archive in a new folder beside appFolder; answers that folder in prepared. On
    // failure nothing is left behind.
    static bool prepare(const std::string& archive, const std::string& appFolder, const std::string& version,
        std::string& prepared, std::string& error);
    // The prepared folder goes in at the end of the process.
    static void schedule(
        const std::string& prepared, const std::string& appFolder, const std::string& version, bool restart);
    // Runs the scheduled install now (the end of the process calls it); nothing when none is scheduled.
    static void finish();

    // In the started program: takes the report pipe out of the environment (so no child inherits it) ...
    static void takeStartedChannel();
    // ... and reports on it once the main loop runs; also removes an old folder a silent install left and
    // sweeps update folders no running process holds.
    static void reportStarted();
    // Removes the ".<app>.update-*" folders beside appFolder that no process holds (a process holds the folders it
    // prepares or swapped out with an flock); never appFolder itself, never through a link. Answers how many went.
    static int sweepLeftovers(const std::string& appFolder);
    // The version whose start failed, when this process is the old version started again.
    static std::string rolledBackVersion();
};

} // namespace browla
