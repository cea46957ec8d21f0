/*
 * Answers questions about the system, the program and its configuration by filling buffers the
 * caller provides. Each answer is drawn from environment variables, system files or the shipped
 * configuration and handed to fillBuffer. Apart from the machine id, which is kept after the first
 * call, sources are consulted anew on each call. Missing sources lead to a fallback or an empty
 * text.
 */
#include "browla/BrowlaApi.h"
#include "browla/MachineId.h"

#include "BundlePaths.h"
#include "TextBuffer.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sys/utsname.h>

namespace {

// The school's services know only the clients "mac" and "win". This build speaks as the desktop client for
// macOS, so the request parameter "os" and the client description stay those of the mac client; the real
// system name is given by Browla_GetSysVersion.
constexpr const char* kClientOsName = "mac";

constexpr const char* kUserAgentBase = "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) "
                                       "Chrome/63.0.3239.132 Safari/537.36 LumoVenxo/";

std::string envText(const char* name)
{
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// Quotes go only when both ends carry the same one. A backslash is dropped and the character after
// it kept, so \" becomes a plain quote; a lone backslash at the very end stays.
std::string unquote(std::string v)
{
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] == '\\' && i + 1 < v.size())
            ++i;
        out += v[i];
    }
    return out;
}

// The first line that starts with the key decides. A file that cannot be opened yields no lines
// and so the empty text.
std::string prettyName(const char* osRelease)
{
    std::ifstream in(osRelease);
    std::string line;
    const std::string key = "PRETTY_NAME=";
    while (std::getline(in, line)) {
        if (line.compare(0, key.size(), key) == 0)
            return unquote(line.substr(key.size()));
    }
    return {};
}

// Tries the two os-release places in order, then the kernel's name and release, and at last a
// fixed word, so the result is not left empty when a file is missing.
std::string systemVersion()
{
    std::string name = prettyName("/etc/os-release");
    if (name.empty())
        name = prettyName("/usr/lib/os-release");
    if (!name.empty())
        return name;
    utsname u {};
    if (uname(&u) != 0)
        return "Linux";
    return std::string(u.sysname) + " " + u.release;
}

// Empty when the file is missing, is not a JSON object or has no text under "version"; the
// browser's user agent then ends right after its last slash.
std::string appVersion()
{
    QFile f(QString::fromStdString(browla::shippedConfigPath()));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QJsonObject root = QJsonDocument::fromJson(f.readAll()).object();
    return root.value(QLatin1String("version")).toString().toStdString();
}

} // namespace

void Browla_GetOS(char* buf, int size)
{
    browla::fillBuffer(buf, size, kClientOsName);
}

void Browla_GetSysVersion(char* buf, int size)
{
    browla::fillBuffer(buf, size, systemVersion());
}

void Browla_GetAppVersion(char* buf, int size)
{
    browla::fillBuffer(buf, size, appVersion());
}

void Browla_GetBrowserUA(char* buf, int size)
{
    browla::fillBuffer(buf, size, kUserAgentBase + appVersion());
}

void Browla_GetMachineID(char* buf, int size)
{
    // Computed once, so the id does not change during a run when network interfaces come or go. An
    // empty result is kept as well.
    static const std::string id = browla::machineIdFrom("/sys/class/net", "/etc/machine-id");
    browla::fillBuffer(buf, size, id);
}

void Browla_GetCachePath(char* buf, int size)
{
    browla::fillBuffer(buf, size, browla::ensureCacheFolder());
}

void Browla_GetDBYDomain(char* buf, int size)
{
    browla::fillBuffer(buf, size, envText("LUMO_DBY_DOMAIN"));
}

bool Browla_GetBrowserDefaulURL(char* buf, int size)
{
    const std::string url = envText("LUMO_START_URL");
    // With no start URL set, buf is not touched; callers must go by the result.
    return !url.empty() && browla::fillBuffer(buf, size, url);
}

// "p?a=1#x" gives "a=1", while "p#x?a=1" and "p?" give false and leave buf as it was.
bool Browla_GetUrlQuery(const char* url, char* buf, int size)
{
    // The fragment begins at the first '#'; a '?' inside the fragment starts no query.
    std::string text = browla::textOf(url);
    text = text.substr(0, text.find('#'));
    const size_t mark = text.find('?');
    if (mark == std::string::npos || mark + 1 == text.size())
        return false;
    return browla::fillBuffer(buf, size, text.substr(mark + 1));
}

int Browla_EnableMVP()
{
    // A whole integer; anything else (or nothing) leaves the entry enabled.
    const std::string text = envText("LUMO_ENABLE_MVP");
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // The empty text needs its own test, since strtol then leaves end at the terminating NUL as if
    // all had been read. "0" gives 0, "12x" gives 1.
    if (text.empty() || *end != '\0' || value < INT_MIN || value > INT_MAX)
        return 1;
    return static_cast<int>(value);
}
