/*
 * Keeps the cookies in one in-memory list guarded by m_mutex and mirrors those with an expiry to
 * two places: a JSON file of names and times, and one keychain item with the values. A lookup or
 * change first turns the URL into host and path, then takes the lock, then has loadLocked read the
 * stored jar once before the list is touched. A change that involves a lasting cookie ends in
 * saveLocked, which writes both places anew. The functions ending in Locked take no lock
 * themselves and expect the caller to hold it.
 */
#include "CookieStore.h"

#include "BundlePaths.h"

#include <FileManager.h>
#include <Keychain.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace browla {
namespace {

const char kService[] = "com.brenzo.lumovenxo.cookies";
const char kAccount[] = "jar";

struct Place
{
    std::string host;
    std::string path;
};

// The host is lower-cased because the matching below compares bytes, and an empty path counts as
// "/". On false, place is left unchanged.
bool placeOf(const std::string& url, Place& place)
{
    const QUrl u(QString::fromStdString(url));
    if (!u.isValid() || u.host().isEmpty())
        return false;
    place.host = u.host().toLower().toStdString();
    place.path = u.path().isEmpty() ? "/" : u.path().toStdString();
    return true;
}

bool endsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Without a leading dot only the very same host matches. The tail compared includes the dot:
// ".a.b" matches "a.b" and "x.a.b" but not "xa.b".
bool domainMatches(const std::string& domain, const std::string& host)
{
    if (domain.empty() || domain[0] != '.')
        return domain == host;
    return host == domain.substr(1) || endsWith(host, domain);
}

// A prefix counts only when it ends at a path segment: "/a" covers "/a" and "/a/b" but not "/ab".
bool pathMatches(const std::string& cookiePath, const std::string& path)
{
    if (cookiePath == "/" || cookiePath == path)
        return true;
    if (path.compare(0, cookiePath.size(), cookiePath) != 0)
        return false;
    return cookiePath.back() == '/' || (path.size() > cookiePath.size() && path[cookiePath.size()] == '/');
}

// Domain, path and name together identify a cookie. The same key names its value in the keychain
// JSON, so with another format the values already stored would no longer be found.
std::string keyOf(const CookieStore::Cookie& c)
{
    return c.domain + '\n' + c.path + '\n' + c.name;
}

void warn(const char* what, const std::string& error)
{
    std::fprintf(stderr, "browla: cookie jar: %s: %s\n", what, error.c_str());
}

} // namespace

CookieStore::CookieStore(std::string file, std::function<long long()> clock)
    : m_file(std::move(file))
    , m_clock(std::move(clock))
{ }

CookieStore& CookieStore::shared()
{
    // Built on the first call, which also creates the cache folder; C++ makes this initialization
    // thread-safe.
    static CookieStore store(ensureCacheFolder() + "/Cookies.json");
    return store;
}

long long CookieStore::now() const
{
    return m_clock ? m_clock() : static_cast<long long>(std::time(nullptr));
}

bool CookieStore::set(const std::string& url, const std::string& name, const std::string& value, int days)
{
    Cookie cookie;
    cookie.name = name;
    cookie.value = value;
    // Zero or negative days leave expires at 0, so the cookie ends with the program and is not
    // removed. With days = 2 the expiry is now + 172800.
    if (days > 0)
        cookie.expires = now() + static_cast<long long>(days) * 86400;
    return set(url, std::move(cookie));
}

bool CookieStore::set(const std::string& url, Cookie cookie)
{
    Place place;
    if (!placeOf(url, place) || cookie.name.empty())
        return false;
    if (cookie.domain.empty())
        cookie.domain = place.host;
    // placeOf gives a lower-case host, so a domain with capitals would never match it.
    for (char& c : cookie.domain)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (cookie.path.empty())
        cookie.path = "/";
    const long long t = now();
    if (cookie.creation == 0)
        cookie.creation = t;
    std::lock_guard<std::mutex> lock(m_mutex);
    loadLocked();
    const std::string key = keyOf(cookie);
    // Decides whether the stored jar changes. A cookie that ends with the program and replaces
    // another of its kind costs no write.
    bool lasting = cookie.expires != 0;
    auto it = std::find_if(m_cookies.begin(), m_cookies.end(), [&](const Cookie& c) { return keyOf(c) == key; });
    if (it != m_cookies.end()) {
        // The replaced cookie counts too: if it was stored and the new one is not, skipping the
        // save would bring the old one back at the next start.
        lasting = lasting || it->expires != 0;
        m_cookies.erase(it);
    }
    // An expiry at or before now is a removal: the old entry is already erased and nothing takes
    // its place.
    if (cookie.expires == 0 || cookie.expires > t)
        m_cookies.push_back(std::move(cookie));
    // A failed save is only logged; the change stays in memory and the call still returns true.
    if (lasting)
        saveLocked();
    return true;
}

std::vector<CookieStore::Cookie> CookieStore::forUrl(const std::string& url)
{
    std::vector<Cookie> out;
    Place place;
    if (!placeOf(url, place))
        return out;
    const bool https = QUrl(QString::fromStdString(url)).scheme().toLower() == QLatin1String("https");
    std::lock_guard<std::mutex> lock(m_mutex);
    loadLocked();
    // Only memory is tidied here. Expired records may stay in the file, where loadLocked skips
    // them and the next save leaves them out.
    dropExpiredLocked(now());
    for (const Cookie& c : m_cookies) {
        if (domainMatches(c.domain, place.host) && pathMatches(c.path, place.path) && (https || !c.secure))
            out.push_back(c);
    }
    // Being stable, the sort keeps list order among paths of equal length. As set appends, a
    // replaced cookie comes after its older equals.
    std::stable_sort(
        out.begin(), out.end(), [](const Cookie& a, const Cookie& b) { return a.path.size() > b.path.size(); });
    return out;
}

// Takes the first match of forUrl, so the cookie with the longest path wins. When there is none,
// out keeps its content, which signInFor relies on for its empty fields.
bool CookieStore::value(const std::string& url, const std::string& name, std::string& out)
{
    for (const Cookie& c : forUrl(url)) {
        if (c.name == name) {
            out = c.value;
            return true;
        }
    }
    return false;
}

CookieStore::SignIn CookieStore::signInFor(const std::string& url)
{
    SignIn in;
    value(url, "studentId", in.studentId);
    value(url, "Authorization", in.authorization);
    value(url, "parentId", in.parentId);
    value(url, "userToken", in.token);
    std::string& auth = in.authorization;
    // One quote is taken off each end independently. Emptiness is tested again below because a
    // lone quote leaves nothing after the first step.
    if (!auth.empty() && auth.front() == '"')
        auth.erase(0, 1);
    if (!auth.empty() && auth.back() == '"')
        auth.pop_back();
    return in;
}

void CookieStore::clear(const std::string& url)
{
    Place place;
    if (!placeOf(url, place))
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    loadLocked();
    bool lasting = false;
    // Unlike forUrl, this ignores the secure flag, so an http address also clears the cookies kept
    // for https.
    m_cookies.erase(std::remove_if(m_cookies.begin(), m_cookies.end(),
                        [&](const Cookie& c) {
                            const bool hit = domainMatches(c.domain, place.host) && pathMatches(c.path, place.path);
                            // Noted while the entry is still there; after the erase nothing would
                            // tell that a stored cookie went.
                            lasting = lasting || (hit && c.expires != 0);
                            return hit;
                        }),
        m_cookies.end());
    if (lasting)
        saveLocked();
}

// An expiry equal to t already counts as past; 0 marks a cookie without a lifetime and is kept.
void CookieStore::dropExpiredLocked(long long t)
{
    m_cookies.erase(std::remove_if(m_cookies.begin(), m_cookies.end(),
                        [t](const Cookie& c) { return c.expires != 0 && c.expires <= t; }),
        m_cookies.end());
}

void CookieStore::loadLocked()
{
    if (m_loaded)
        return;
    // Set before reading, so a missing or unreadable file is not tried again and the jar starts
    // empty.
    m_loaded = true;
    // Our own file: a link planted in its place is not read (the next save replaces the link itself).
    const int fd = ::open(m_file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    // With O_NOFOLLOW a symbolic link fails with ELOOP and is reported; other failures, such as no
    // file on a first run, stay silent.
    if (fd < 0) {
        if (errno == ELOOP)
            warn("refusing the link at", m_file);
        return;
    }
    QFile file;
    // On success the QFile owns fd and closes it; on failure it is still ours to close.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return;
    }
    const QJsonArray records = QJsonDocument::fromJson(file.readAll()).array();
    // A file that does not parse gives an empty array as well, and the keychain is then not asked.
    if (records.isEmpty())
        return;
    std::string data;
    std::string error;
    const auto status = macos::Keychain::shared()->read(kService, kAccount, data, error);
    if (status == macos::Keychain::Status::Failed)
        warn("reading the values failed", error);
    const QJsonObject values = QJsonDocument::fromJson(QByteArray::fromStdString(data)).object();
    const long long t = now();
    for (const QJsonValue& r : records) {
        const QJsonObject o = r.toObject();
        Cookie c;
        c.name = o.value("name").toString().toStdString();
        c.domain = o.value("domain").toString().toStdString();
        c.path = o.value("path").toString().toStdString();
        c.expires = static_cast<long long>(o.value("expires").toDouble());
        c.creation = static_cast<long long>(o.value("creation").toDouble());
        c.secure = o.value("secure").toBool();
        c.httponly = o.value("httponly").toBool();
        const QJsonValue v = values.value(QString::fromStdString(keyOf(c)));
        // A record counts only with a name, a future expiry and a value in the keychain. The
        // expiry test also drops records without a time, which read as 0.
        if (c.name.empty() || c.expires <= t || !v.isString())
            continue;
        c.value = v.toString().toStdString();
        m_cookies.push_back(std::move(c));
    }
}

// Writes the whole set of lasting cookies, not just the change. Values go to the keychain before
// the records go to the file; if the file write then fails, loadLocked skips old records whose
// values are gone.
void CookieStore::saveLocked()
{
    QJsonArray records;
    QJsonObject values;
    for (const Cookie& c : m_cookies) {
        if (c.expires == 0)
            continue;
        QJsonObject o;
        o["name"] = QString::fromStdString(c.name);
        o["domain"] = QString::fromStdString(c.domain);
        o["path"] = QString::fromStdString(c.path);
        o["expires"] = static_cast<double>(c.expires);
        o["creation"] = static_cast<double>(c.creation);
        o["secure"] = c.secure;
        o["httponly"] = c.httponly;
        records.append(o);
        values[QString::fromStdString(keyOf(c))] = QString::fromStdString(c.value);
    }
    std::string error;
    auto keychain = macos::Keychain::shared();
    // With no lasting cookie left the keychain item is removed instead of holding an empty object.
    const auto status = values.isEmpty() ? keychain->remove(kService, kAccount, error)
                                         : keychain->store(kService, kAccount,
                                             QJsonDocument(values).toJson(QJsonDocument::Compact).toStdString(), error);
    if (status == macos::Keychain::Status::Failed) {
        // Without their values the records would be of no use; keep the old file.
        warn("storing the values failed", error);
        return;
    }
    macos::makeFolder(QFile::encodeName(QFileInfo(QString::fromStdString(m_file)).absolutePath()).toStdString());
    if (!macos::replaceFile(m_file, QJsonDocument(records).toJson(QJsonDocument::Compact).toStdString(), error))
        warn("writing the file failed", m_file + ": " + error);
}

} // namespace browla
