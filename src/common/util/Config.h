#pragma once

#include <map>
#include <string>
#include <vector>

// The helper's settings from the shipped "config.json", loaded on first need and read again on request, and the
// values set at run time (AR switch, renderer mark, the student, class and room ids). Getters may be called from
// any thread; a reload takes the same lock.
namespace util {

void initConfig(bool reload);
void reloadConfig();
// The file the loader reads: $LUMO_RESOURCES_DIR/config.json, else the application folder's Resources.
std::string configFilePath();
// The whole file as text up to its first NUL byte; empty when it cannot be opened.
std::string readFileText(const std::string& path);

std::string getVersion();
bool IsZovTestEnv();
std::string getChannelID();
std::string getAppParam();
std::string getUrl();
std::string GetSensorsUrl();
bool IsDebug();
std::string dbytype();
std::string getSpeaker();
std::string getMidSetting(); // "mid" as configured; util::GetMid decides whether it is used
// Settings of the bridge's origin rule.
std::string getCookieDomain();
std::string getDcwHost(); // the outside vendor's courseware container host
std::vector<std::string> getBridgeOrigins();
std::vector<std::string> getCoursewareDomains();
std::vector<std::string> getHomeworkHosts(); // homework archive hosts (scheme and host), tried in order // every entry
                                             // of "dynamic_ppt_domain_list"

void setStudentId(const std::string& id);
void setClassId(const std::string& id);
void setRoomId(const std::string& id);
void saveCrashPadExtraInfo();
void setEnableAR(bool on);
bool IsEnableAR();
void setIsRender();
bool getRenderLogFlag();

} // namespace util
