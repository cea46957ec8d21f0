#pragma once
#include <string>
#include <vector>

namespace pelto {

// Small helpers of the helper program: console-and-file logging, time texts, the log sweep, text splitting,
// machine identity and file checks.
class Util
{
public:
    // An INFO / ERROR line in the process log, and the console line "log: ..." / "error: ..." when LUMO_LOG_ECHO
    // is 1 (unset: in debug builds only).
    static void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void error(const char* format, ...) __attribute__((format(printf, 1, 2)));
    // As the main program's log: lines echo on standard error when LUMO_LOG_ECHO is 1; unset, only in debug builds.
    static bool echoWanted();

    static std::string getCurrentSystemTime(); // yyyymmdd_hhmmss_mmm, local time
    static std::string getCurSysHourTime(); // hh:mm:ss:mmm, local time
    // Removes the regular files directly in folder whose names start with prefix and whose creation lies more
    // than `days` whole days back; folders, links and other files stay.
    static void autoDeleteOldFiles(int days, const std::string& folder, const std::string& prefix);

    static std::vector<std::string> std_split(const std::string& text, const std::string& delimiter);
    static std::string getMACAddr(); // lower-case hex without separators; cached once found
    static void clearMACAddrCache(); // the next getMACAddr looks again
    static int getScreenWidth(); // 0 without a display
    static int getScreenHeight();
    static std::string makeGUID(); // 8-4-4-4-12 upper-case hex
    static std::string os(); // "mac": the operating system name the collector expects

    // True, with out set, when d (a number from a file or a peer) is finite, integral and within [low, high].
    static bool integerOf(double d, long long low, long long high, long long& out);

    static bool isFileExist(const std::string& path);
    static bool createMultiDir(const std::string& path); // false when something exists at path
    // One of the client's cache folders (downloads, homework, the abilities' files): made owner-only, with its
    // parents, when missing. A link the user put in its place (the caches moved to another disk) is followed when
    // it leads to a folder, and said once a run for each folder; what lies below is walked without links. False
    // when no folder is there.
    static bool cacheFolder(const std::string& path);
};

} // namespace pelto
