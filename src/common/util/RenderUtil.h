#pragma once

#include <map>
#include <string>

// Folders, files, identity texts and analytics of the renderer.
namespace util {

std::string GetExePath(); // the running program's folder
std::string GetWorkPath(); // the bundle that holds the running program
std::string GetAppFolder(); // the application folder (LumoVenxo.app) the helper ships in
std::string GetCachePath(); // <Application Support>/LuMoVenxo, created when missing
std::string getDownloadPath(); // GetCachePath() + "/download", created when missing
std::string getHotDir(); // GetExePath() + "/../../../"
bool CreateMultiDirectory(const std::string& path); // false when something exists at path
bool fileExist(const std::string& path);
std::string getOsVersion(); // the kernel release's numbers as "%ld.%ld.%ld"
std::string getFileMD5(const std::string& path); // 32 lower-case hex digits, or empty
// Unpacks the whole zip archive into the folder (files of the same name replaced): 0, or -1 when a text is empty,
// the archive cannot be read, or it names a place outside the folder (absolute, "..") or holds a link, or holds
// more than 10,000 entries, 512 MiB, or (beyond 16 MiB) 100 bytes per archive byte (then nothing is written);
// or an entry fails its checksum or meets a link in the folder (then what it wrote is removed again). Only the
// owner's permission bits are kept.
int UnZipFile(const std::string& archive, const std::string& folder);
std::string GetBrowserUA();
std::string GetMid();

void initSC();
void sc(const std::string& eventId, const std::string& sender);
void scMap(const std::string& eventId, const std::map<std::string, std::string>& properties);

} // namespace util
