/*
 * Loads the JSON settings under a mutex and hands them out as copies. The settings getters go
 * through read(), which tries the load itself when none has succeeded yet, so callers need not
 * call initConfig first. The AR switch and the renderer mark are atomics outside that lock, and
 * the student, class and room ids are passed on to the analytics library instead of being kept
 * here.
 */
#include "Config.h"

#include "RenderUtil.h"

#include "SensorsAnalytics.h"
#include "include/cef_parser.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>

namespace util {
namespace {

// These initial values are what the getters return until a file has loaded. After a load a missing
// "dby" reads as empty rather than "na", because readSettings assigns it without looking for the
// key.
struct Settings
{
    std::string version;
    bool zovTestEnv = false;
    std::string channelId;
    std::string app;
    std::string url;
    std::string sensorsUrl;
    bool debug = false;
    std::string dby = "na";
    std::string mid;
    std::string speaker = "default";
    std::string cookieDomain;
    std::string dcwHost;
    std::vector<std::string> bridgeOrigins;
    std::vector<std::string> homeworkHosts;
    std::vector<std::string> coursewareDomains;
};

std::mutex g_mutex;
Settings g_settings; // under g_mutex
bool g_loaded = false; // under g_mutex
std::string g_fileText; // under g_mutex
std::atomic<bool> g_enableAR { true };
std::atomic<bool> g_isRender { false };

// A null list gives an empty vector, and items that are not strings are skipped: ["a", 1, "b"]
// yields a and b.
std::vector<std::string> texts(CefRefPtr<CefListValue> list)
{
    std::vector<std::string> out;
    for (size_t i = 0; list && i < list->GetSize(); ++i) {
        if (list->GetType(i) == VTYPE_STRING)
            out.push_back(list->GetString(i).ToString());
    }
    return out;
}

// Reads the keys in their order; a missing text is empty and a missing bool false ("speaker" keeps its value).
void readSettings(CefRefPtr<CefDictionaryValue> root, Settings& s)
{
    s.version = root->GetString("version").ToString();
    s.zovTestEnv = root->GetBool("zov_test_env");
    s.channelId = root->GetString("ChannelID").ToString();
    s.app = root->GetString("app").ToString();
    s.url = root->GetString("url").ToString();
    s.sensorsUrl = root->GetString("sensorsUrl").ToString();
    s.debug = root->GetBool("debug");
    s.dby = root->GetString("dby").ToString();
    s.mid = root->GetString("mid").ToString();
    if (root->HasKey("speaker"))
        s.speaker = root->GetString("speaker").ToString();
    s.cookieDomain = root->GetString("cookieDomain").ToString();
    s.dcwHost = root->GetString("dcwHost").ToString();
    s.bridgeOrigins = texts(root->GetList("bridgeOrigins"));
    s.homeworkHosts = texts(root->GetList("homeworkHosts"));
    s.coursewareDomains.clear();
    // Flattens the dictionary into one host list and drops its key names: a list value adds its
    // strings, a plain string adds itself, other types are ignored. {"p": ["x", "y"], "q": "z"}
    // gives the three hosts x, y and z.
    CefRefPtr<CefDictionaryValue> domains = root->GetDictionary("dynamic_ppt_domain_list");
    CefDictionaryValue::KeyList keys;
    if (domains && domains->GetKeys(keys)) {
        for (const CefString& key : keys) {
            if (domains->GetType(key) == VTYPE_LIST) {
                for (const std::string& host : texts(domains->GetList(key)))
                    s.coursewareDomains.push_back(host);
            } else if (domains->GetType(key) == VTYPE_STRING) {
                s.coursewareDomains.push_back(domains->GetString(key).ToString());
            }
        }
    }
}

// The pointer to member lets one function serve fields of different types. initConfig takes and
// releases g_mutex itself, so it has to run before the lock here; the mutex is not recursive.
// Returning a copy means a later reload cannot change what a caller already holds.
template <typename T> T read(T Settings::*member)
{
    initConfig(false);
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_settings.*member;
}

} // namespace

std::string configFilePath()
{
    const char* resources = std::getenv("LUMO_RESOURCES_DIR");
    if (resources && *resources)
        return std::string(resources) + "/config.json";
    const std::string exe = GetExePath();
    // A helper sits in its own bundle inside the application's Contents/Frameworks, so it climbs
    // four levels where the main program climbs one: from L.app/Contents/Frameworks/X
    // Helper.app/Contents/MacOS the result is L.app/Contents/Resources/config.json.
    if (exe.find("Helper") != std::string::npos || exe.find("brenzosdk") != std::string::npos)
        return exe + "/../../../../Resources/config.json";
    return exe + "/../Resources/config.json";
}

std::string readFileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto nul = text.find('\0');
    if (nul != std::string::npos)
        text.resize(nul);
    return text;
}

void initConfig(bool reload)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // Only the flag is cleared, not the settings. If the file then cannot be read or parsed,
    // getters go on returning the previous values, and each of them tries the load again because
    // the flag stays false.
    if (reload)
        g_loaded = false;
    if (g_loaded)
        return;
    std::string text = readFileText(configFilePath());
    CefRefPtr<CefValue> value = CefParseJSON(text, JSON_PARSER_ALLOW_TRAILING_COMMAS);
    if (!value || value->GetType() != VTYPE_DICTIONARY)
        return;
    g_fileText = std::move(text);
    // Filling a new object keeps values of the previous load from surviving: when "speaker" has
    // gone from the file, a reload gives "default", not the earlier speaker. The shared settings
    // are replaced only once every key has been read.
    Settings fresh;
    readSettings(value->GetDictionary(), fresh);
    g_settings = std::move(fresh);
    g_loaded = true;
}

void reloadConfig()
{
    initConfig(true);
}

std::string getVersion()
{
    return read(&Settings::version);
}
bool IsZovTestEnv()
{
    return read(&Settings::zovTestEnv);
}
std::string getChannelID()
{
    return read(&Settings::channelId);
}
std::string getAppParam()
{
    return read(&Settings::app);
}
std::string getUrl()
{
    return read(&Settings::url);
}
std::string GetSensorsUrl()
{
    return read(&Settings::sensorsUrl);
}
bool IsDebug()
{
    return read(&Settings::debug);
}
std::string dbytype()
{
    return read(&Settings::dby);
}
std::string getSpeaker()
{
    return read(&Settings::speaker);
}
std::string getMidSetting()
{
    return read(&Settings::mid);
}
std::string getCookieDomain()
{
    return read(&Settings::cookieDomain);
}
std::string getDcwHost()
{
    return read(&Settings::dcwHost);
}
std::vector<std::string> getBridgeOrigins()
{
    return read(&Settings::bridgeOrigins);
}
std::vector<std::string> getHomeworkHosts()
{
    return read(&Settings::homeworkHosts);
}
std::vector<std::string> getCoursewareDomains()
{
    return read(&Settings::coursewareDomains);
}

void setStudentId(const std::string& id)
{
    sensors_analytics::setStudentId(id);
    saveCrashPadExtraInfo();
}

void setClassId(const std::string& id)
{
    sensors_analytics::setClassId(id);
    saveCrashPadExtraInfo();
}

void setRoomId(const std::string& id)
{
    sensors_analytics::setRoomId(id);
    saveCrashPadExtraInfo();
}

void saveCrashPadExtraInfo() { }

// The switch starts as on and is no part of Settings, so a configuration reload leaves it as it
// was set.
void setEnableAR(bool on)
{
    g_enableAR = on;
}

bool IsEnableAR()
{
    return g_enableAR;
}

void setIsRender()
{
    g_isRender = true;
}

bool getRenderLogFlag()
{
    return false;
}

} // namespace util
