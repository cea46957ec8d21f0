/*
 * Keeps a child's sign-in, taken from the browser's cookies or from saved settings, and uses it to
 * poll a server switch, fetch a class list and enter a class. Queries queue tasks on one event
 * loop; post and postDelay wrap each task in runGuarded, which lets shutdown wait for running
 * work. initMvp must come first, since tasks are dropped while no loop exists. m_loopMutex guards
 * the loop, the shut-down flag and the running count, m_mutex the sign-in and switch state, and
 * the two are not held together.
 */
#include "MvpEntry.h"

#include "CConfigJson.h"
#include "CHttpClient.h"
#include "CLocalConfig.h"
#include "CLocalLog.h"
#include "EventLoop.h"
#include "reportLog.h"

#include <browla/BrowlaApi.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Settings key of the remembered sign-ins: a list of maps, one per child, with the latest saved
// one last.
const char* const kListKey = "login-students";
const char* const kRoute = "/svc/classroom-gateway => /svc/classroom-gateway-qos-d23;/svc/drovik => "
                           "/svc/drovik-qos-d23;";
// The longest a running request can take: connect and transfer time-outs, with room to spare.
constexpr auto kShutdownWait = std::chrono::seconds(10);

void qos(const char* id, const QString& text = QString())
{
    reportLog::qos(QString::fromLatin1(id), text);
}

QString startUrl()
{
    return CConfigJson::ShareInstance()->url();
}

// What of an answer goes into the log: its start, and its size when it was longer.
QString logPrefix(const std::string& body)
{
    constexpr size_t kShown = 256;
    if (body.size() <= kShown)
        return QString::fromStdString(body);
    // Cut on a UTF-8 character boundary.
    size_t n = kShown;
    // The byte at n is the first one dropped; if it continues a character, the cut moves back to
    // that character's start. A three-byte character at bytes 254 to 256 leaves 254 bytes.
    while (n > 0 && (static_cast<unsigned char>(body[n]) & 0xC0) == 0x80)
        --n;
    return QString::fromUtf8(body.data(), int(n)) + QStringLiteral("...(%1 bytes)").arg(body.size());
}

// A missing or non-numeric code becomes -1, so such a reply is not taken for success, which is 0.
int codeOf(const QJsonObject& o)
{
    const QJsonValue v = o.value(QLatin1String("code"));
    return v.isDouble() ? v.toInt() : -1;
}

// Copies text into a field of size bytes, cut on a UTF-8 character boundary, always zero-terminated.
void copyField(char* field, size_t size, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    // One byte is reserved for the terminator, so size must be at least 1. With a 4-byte field,
    // "abé" takes 4 bytes in UTF-8: n starts at 3, inside the é, and steps back to 2, leaving
    // "ab".
    size_t n = std::min(static_cast<size_t>(bytes.size()), size - 1);
    while (n > 0 && n < static_cast<size_t>(bytes.size()) && (static_cast<unsigned char>(bytes[int(n)]) & 0xC0) == 0x80)
        --n;
    std::memcpy(field, bytes.constData(), n);
    field[n] = '\0';
}

QString fieldText(const char* field, size_t size)
{
    return QString::fromUtf8(field, static_cast<int>(strnlen(field, size)));
}

QString timeText(const __tagBrowserCookieInfo::__tagTime& time)
{
    QString text;
    FunBrowserCookieTime_2_QString(time, text);
    return text;
}

__tagBrowserCookieInfo::__tagTime timeOf(const QJsonValue& value)
{
    __tagBrowserCookieInfo::__tagTime time {};
    FunQString_2_BrowserCookieTime(value.toString(), time);
    return time;
}

QString unquoted(QString text)
{
    if (text.startsWith(QLatin1Char('"')))
        text.remove(0, 1);
    if (text.endsWith(QLatin1Char('"')))
        text.chop(1);
    return text;
}

// The cookies of url as a sign-in record; false when the browser has none.
bool readCookies(const QString& url, MvpStudentInfo& out)
{
    // Util_QueryAllCache gets its array through FunAllocCefCookieInfoList, so the array belongs to
    // this function and both exits release it with delete[]; on null that does nothing.
    __tagBrowserCookieInfo* list = nullptr;
    int count = 0;
    const QByteArray u = url.toUtf8();
    if (!Util_QueryAllCache(list, FunAllocCefCookieInfoList, count, u.constData()) || !list) {
        delete[] list;
        return false;
    }
    out.cacheUrl = url;
    QJsonArray cookies;
    for (int i = 0; i < count; ++i) {
        const __tagBrowserCookieInfo& r = list[i];
        const QString key = fieldText(r.key, sizeof r.key);
        const QString value = fieldText(r.value, sizeof r.value);
        if (key == QLatin1String("studentId"))
            out.studentId = value;
        else if (key == QLatin1String("Authorization"))
            out.Authorization = value;
        else if (key == QLatin1String("parentId"))
            out.parentId = value;
        else if (key == QLatin1String("userName"))
            out.userName = value;
        else if (key == QLatin1String("userToken"))
            out.userToken = value;
        // Every cookie goes into the array, not just the five sign-in values, since restoreCookies
        // writes the full set back. The key names must match the ones it reads.
        QJsonObject c;
        c.insert(QStringLiteral("key"), key);
        c.insert(QStringLiteral("value"), value);
        c.insert(QStringLiteral("domain"), fieldText(r.domain, sizeof r.domain));
        c.insert(QStringLiteral("path"), fieldText(r.path, sizeof r.path));
        c.insert(QStringLiteral("secure"), r.secure);
        c.insert(QStringLiteral("httponly"), r.httponly);
        c.insert(QStringLiteral("has_expires"), r.has_expires);
        c.insert(QStringLiteral("creation"), timeText(r.creation));
        c.insert(QStringLiteral("last_access"), timeText(r.last_access));
        c.insert(QStringLiteral("expires"), timeText(r.expires));
        cookies.append(c);
    }
    out.cacheString = QString::fromUtf8(QJsonDocument(cookies).toJson(QJsonDocument::Compact));
    delete[] list;
    // Only the field loses its quotes; cacheString was built before and keeps the value as the
    // browser gave it.
    out.Authorization = unquoted(out.Authorization);
    return true;
}

// Inverse of entryOf, so both must use the same keys. A key the entry lacks yields an empty text.
MvpStudentInfo studentOf(const QVariantMap& entry)
{
    auto text = [&entry](const char* key) { return entry.value(QLatin1String(key)).toString(); };
    MvpStudentInfo s;
    s.studentId = text("studentId");
    s.userName = text("userName");
    s.Authorization = text("Authorization");
    s.parentId = text("parentId");
    s.userToken = text("userToken");
    s.cacheString = text("cacheString");
    s.cacheUrl = text("cacheUrl");
    return s;
}

QVariantMap entryOf(const MvpStudentInfo& s)
{
    QVariantMap entry;
    entry.insert(QStringLiteral("studentId"), s.studentId);
    entry.insert(QStringLiteral("userName"), s.userName);
    entry.insert(QStringLiteral("Authorization"), s.Authorization);
    entry.insert(QStringLiteral("parentId"), s.parentId);
    entry.insert(QStringLiteral("userToken"), s.userToken);
    entry.insert(QStringLiteral("cacheString"), s.cacheString);
    entry.insert(QStringLiteral("cacheUrl"), s.cacheUrl);
    return entry;
}

QVariantList storedList()
{
    return CLocalConfig::ShareInstance()->loadKeyQVariant(QString::fromLatin1(kListKey)).toList();
}

} // namespace

void FunAllocCefCookieInfoList(__tagBrowserCookieInfo*& list, int count)
{
    list = nullptr;
    if (count > 0)
        list = new __tagBrowserCookieInfo[count]();
}

// The order must match the fields array of FunQString_2_BrowserCookieTime. Year 2024, month 5,
// day_of_week 3, day_of_month 15 at 8:30:00.250 becomes "2024,5,3,15,8,30,0,250".
void FunBrowserCookieTime_2_QString(const __tagBrowserCookieInfo::__tagTime& t, QString& out)
{
    out = QStringLiteral("%1,%2,%3,%4,%5,%6,%7,%8")
              .arg(t.year)
              .arg(t.month)
              .arg(t.day_of_week)
              .arg(t.day_of_month)
              .arg(t.hour)
              .arg(t.minute)
              .arg(t.second)
              .arg(t.millisecond);
}

void FunQString_2_BrowserCookieTime(const QString& text, __tagBrowserCookieInfo::__tagTime& out)
{
    int32_t* fields[] = { &out.year, &out.month, &out.day_of_week, &out.day_of_month, &out.hour, &out.minute,
        &out.second, &out.millisecond };
    // Zeroing first covers short text: "2024,5,x" gives year 2024, month 5 and 0 in the other six
    // fields. Parts past the eighth are ignored.
    for (int32_t* f : fields)
        *f = 0;
    const QStringList parts = text.split(QLatin1Char(','));
    for (int i = 0; i < parts.size() && i < 8; ++i)
        *fields[i] = parts.at(i).toInt(); // not a number: 0
}

MvpEntry* MvpEntry::shared()
{
    // Kept to the end of the process; shutdown() ends its loop first.
    static MvpEntry* entry = new MvpEntry;
    return entry;
}

// Queued delivery to receivers on other threads needs both signal argument types registered by
// name.
MvpEntry::MvpEntry(QObject* parent)
    : QObject(parent)
{
    qRegisterMetaType<MvpClassInfo>("MvpClassInfo");
    qRegisterMetaType<QList<MvpClassInfo>>("QList<MvpClassInfo>");
}

MvpEntry::~MvpEntry()
{
    shutdown();
}

void MvpEntry::setTimingForTest(int defaultIntervalSeconds, int millisecondsPerSecond)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_defaultInterval = defaultIntervalSeconds;
    m_msPerSecond = millisecondsPerSecond;
    m_interval = defaultIntervalSeconds;
}

// A repeated call keeps the existing loop but queues startTask again; after shutdown it does
// nothing. The paths are set before that task is queued, and end in "studentId=" because
// requestUrl appends the id.
void MvpEntry::initMvp()
{
    {
        std::lock_guard<std::mutex> lock(m_loopMutex);
        if (m_shutdown)
            return;
        if (!m_loop)
            m_loop = new comm::EventLoop("mvp_loop", 1);
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_switchPath = QStringLiteral("/api/qosurgent/classroom/student/pcapp/status?studentId=");
        m_classPath = QStringLiteral("/api/qosclass/classinfo/student/pcapp?studentId=");
    }
    post([this] { startTask(); });
}

// The flag check and the increment share one lock, so either shutdown sees the task counted or the
// task sees the flag and skips. The lock is free while the task runs, because tasks call post,
// which takes the same non-recursive mutex.
void MvpEntry::runGuarded(const std::function<void()>& task)
{
    {
        std::lock_guard<std::mutex> lock(m_loopMutex);
        if (m_shutdown)
            return;
        ++m_running;
    }
    task();
    std::lock_guard<std::mutex> lock(m_loopMutex);
    if (--m_running == 0)
        m_idle.notify_all();
}

// No loop exists before initMvp or once shutdown has begun, and the task is then logged and
// dropped. A task already queued at that moment still goes through runGuarded, which turns it into
// a no-op.
void MvpEntry::post(std::function<void()> task)
{
    comm::EventLoop* loop = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_loopMutex);
        loop = m_shutdown ? nullptr : m_loop;
    }
    if (!loop) {
        CLocalLog::ShareInstance()->log("mvp: task dropped, the service is not running");
        return;
    }
    loop->Post([this, task = std::move(task)] { runGuarded(task); }, comm::PARALLEL);
}

void MvpEntry::postDelay(std::function<void()> task, long long seconds)
{
    comm::EventLoop* loop = nullptr;
    unsigned long long ms = 0;
    {
        std::lock_guard<std::mutex> lock(m_loopMutex);
        loop = m_shutdown ? nullptr : m_loop;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Scaled to milliseconds: 10 seconds at 1000 per second is 10000. The product is unsigned,
        // so seconds must not be negative.
        ms = static_cast<unsigned long long>(seconds) * static_cast<unsigned long long>(m_msPerSecond);
    }
    if (!loop) {
        CLocalLog::ShareInstance()->log("mvp: delayed task dropped, the service is not running");
        return;
    }
    loop->PostDelay([this, task = std::move(task)] { runGuarded(task); }, ms);
}

// m_stopped is raised first, so a poll in progress does not schedule another cycle. The wait gives
// up m_loopMutex, letting running tasks lower the count. A second call, such as the destructor's
// after an explicit one, finds no loop and releases nothing. Do not call it from a task: it would
// wait for itself until the time-out.
void MvpEntry::shutdown()
{
    comm::EventLoop* loop = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopped = true;
    }
    {
        std::unique_lock<std::mutex> lock(m_loopMutex);
        m_shutdown = true;
        loop = m_loop;
        m_loop = nullptr;
        if (!m_idle.wait_for(lock, kShutdownWait, [this] { return m_running == 0; }))
            CLocalLog::ShareInstance()->log("mvp: a task still runs at shut-down");
    }
    if (loop)
        loop->Release();
}

// The 0 means only that the request was handed over; results arrive by signal. The poll
// reschedules itself, so one call is enough.
int MvpEntry::queryMvpEntry()
{
    post([this] { pollTask(); });
    return 0;
}

int MvpEntry::queryClassInfo()
{
    post([this] { classListTask(); });
    return 0;
}

// Nothing clears the flag again, so polling stays ended for this object, while class-list queries
// still work.
void MvpEntry::stop()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stopped = true;
}

bool MvpEntry::normalEntry() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_normalEntry;
}

bool MvpEntry::urgentMode() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_urgentMode;
}

int MvpEntry::pollInterval() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_interval;
}

MvpStudentInfo MvpEntry::currentStudent() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_student;
}

QString MvpEntry::GetQueryId() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_student.studentId;
}

QString MvpEntry::getMVPNotice() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_notice;
}

MvpEntry::Headers MvpEntry::getHeaders() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const std::string authorization = m_student.Authorization.toStdString();
    return { { "Authorization", authorization }, { "Authorization-Last", authorization }, { "l5d-ctx-dtab", kRoute } };
}

// Picks the child at start-up: the latest saved one, else the one the browser's cookies name. The
// capture that getStudentList may queue runs after this and can replace the choice.
void MvpEntry::startTask()
{
    const QList<QPair<QString, QString>> pairs = getStudentList();
    qos("app_MVP_getStudentList", QString::number(pairs.size()));
    if (!pairs.isEmpty())
        SetQueryId(pairs.last().first);
    else
        cache_student(startUrl(), QString(), true);
}

// Returns id and name pairs in saved order, leaving out entries without an id. While the current
// child has no name it also queues a cookie capture, posted because callers may be outside the
// loop.
QList<QPair<QString, QString>> MvpEntry::getStudentList()
{
    QList<QPair<QString, QString>> pairs;
    for (const QVariant& item : storedList()) {
        const QVariantMap entry = item.toMap();
        const QString id = entry.value(QStringLiteral("studentId")).toString();
        if (!id.isEmpty())
            pairs.append(qMakePair(id, entry.value(QStringLiteral("userName")).toString()));
    }
    bool noName = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        noName = m_student.userName.isEmpty();
    }
    if (noName)
        post([this] { cache_student(startUrl(), QString(), true); });
    return pairs;
}

// An empty id matches the first stored entry, but only with first set; otherwise it fails without
// a report. A failed search reports the ids it passed, such as "{101,102,}".
bool MvpEntry::lookup(const QString& studentId, bool first, MvpStudentInfo& out)
{
    out.clear();
    if (studentId.isEmpty() && !first)
        return false;
    QString ids = QStringLiteral("{");
    for (const QVariant& item : storedList()) {
        const QVariantMap entry = item.toMap();
        const QString id = entry.value(QStringLiteral("studentId")).toString();
        ids += QStringLiteral("%1,").arg(id);
        if (studentId.isEmpty() || studentId == id) {
            out = studentOf(entry);
            return true;
        }
    }
    ids += QLatin1Char('}');
    qos("app_LoadStudentCacheInfoByUID_failed!",
        QStringLiteral("uid=%1, exist_uids=%2, first=%3").arg(studentId, ids).arg(first ? 1 : 0));
    return false;
}

// An empty id selects the first saved entry, whereas startTask takes the last. An unknown id
// clears the current child, so later requests do not carry the previous child's sign-in.
void MvpEntry::SetQueryId(const QString& studentId)
{
    if (studentId.isEmpty())
        qos("app_setQueryId", QStringLiteral("empty uid, try to use first!"));
    MvpStudentInfo found;
    if (!lookup(studentId, studentId.isEmpty(), found)) {
        qos("app_setQueryId_failed", QStringLiteral("unknown uid"));
        std::lock_guard<std::mutex> lock(m_mutex);
        m_student.clear();
        return;
    }
    const QString id = found.studentId;
    const bool noName = found.userName.isEmpty();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_student = found;
    }
    // The capture names the id, so cache_student ignores it if another child was chosen before it
    // runs.
    if (noName)
        post([this, id] { cache_student(startUrl(), id, false); });
}

void MvpEntry::cache_student(const QString& url, const QString& studentId, bool emptyIdAllowed)
{
    QString current;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        current = m_student.studentId;
    }
    // With current child 7, a request for 7 passes, one for 8 is ignored, and an empty id passes
    // only with emptyIdAllowed or when no child is set.
    if (current != studentId && !(studentId.isEmpty() && emptyIdAllowed)) {
        qos("app_cache_student_ignore!", QStringLiteral("uid=%1,cur_uid=%2").arg(studentId, current));
        return;
    }
    // A fresh record replaces the old one whole, so the previous child's values cannot linger
    // where a cookie is absent. If reading fails, the current child stays.
    MvpStudentInfo read;
    if (!readCookies(url, read)) {
        qos("app_cache_student_failed!", QStringLiteral("get cef Cache failed!"));
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_student = read;
    }
    saveCurrent();
}

// Moves the saved child to the end of the list: saving 7 into a list of 7 and 8 leaves 8, 7.
// startTask relies on this order.
void MvpEntry::saveCurrent()
{
    MvpStudentInfo s = currentStudent();
    if (s.studentId.isEmpty())
        return;
    QVariantList list = storedList();
    for (int i = 0; i < list.size(); ++i) {
        const QVariantMap entry = list.at(i).toMap();
        if (entry.value(QStringLiteral("studentId")).toString() != s.studentId)
            continue;
        // Cookies without a user name would wipe a known one, so the saved name is carried over.
        // The id is compared again under the lock because the current child may have changed
        // meanwhile.
        if (s.userName.isEmpty()) {
            s.userName = entry.value(QStringLiteral("userName")).toString();
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_student.studentId == s.studentId)
                m_student.userName = s.userName;
        }
        list.removeAt(i);
        break;
    }
    list.append(entryOf(s));
    CLocalConfig* settings = CLocalConfig::ShareInstance();
    settings->saveKeyQVariant(QString::fromLatin1(kListKey), list);
    settings->flush();
}

void MvpEntry::slot_cacheCookie(QString url)
{
    slot_cacheCookie(url, 0);
}

// delay is in seconds; 0 or less queues the capture at once.
void MvpEntry::slot_cacheCookie(QString url, int delay)
{
    Q_UNUSED(url); // the start page's cookies are the ones that sign in
    auto capture = [this] { cache_student(startUrl(), QString(), true); };
    // Every capture runs on the loop, so two never interleave their update of the remembered list.
    if (delay >= 1)
        postDelay(capture, delay);
    else
        post(capture);
}

// Writes a saved sign-in back to the browser, unless the browser already holds it. The saved text
// is parsed and checked before the one write, so unreadable data leaves the browser's cookies
// untouched.
void MvpEntry::restoreCookies(const MvpStudentInfo& student)
{
    const QByteArray url = student.cacheUrl.toUtf8();
    char buffer[1024] = {};
    // The test is contains and not equality, since the browser's value may still have the quotes
    // that readCookies took off the saved one.
    if (Util_QueryCacheValue(url.constData(), "Authorization", buffer, sizeof buffer)) {
        const QString value = QString::fromUtf8(buffer);
        // Any sign-in contains an empty authorization: the browser's own is kept then, never mixed with saved ones.
        if (!value.isEmpty() && value.contains(student.Authorization)) {
            qos("app_setcache_ignored!", QStringLiteral("has logined!"));
            return;
        }
    }
    const QJsonDocument doc = QJsonDocument::fromJson(student.cacheString.toUtf8());
    if (!doc.isArray()) {
        qos("app_setcache_failed!", QStringLiteral("invaild data!"));
        return;
    }
    const QJsonArray cookies = doc.array();
    if (cookies.isEmpty()) {
        qos("app_setcache_failed!", QStringLiteral("empty data!"));
        return;
    }
    std::vector<__tagBrowserCookieInfo> records(static_cast<size_t>(cookies.size()));
    for (int i = 0; i < cookies.size(); ++i) {
        const QJsonObject c = cookies.at(i).toObject();
        __tagBrowserCookieInfo& r = records[static_cast<size_t>(i)];
        std::memset(&r, 0, sizeof r);
        copyField(r.key, sizeof r.key, c.value(QLatin1String("key")).toString());
        copyField(r.value, sizeof r.value, c.value(QLatin1String("value")).toString());
        copyField(r.domain, sizeof r.domain, c.value(QLatin1String("domain")).toString());
        copyField(r.path, sizeof r.path, c.value(QLatin1String("path")).toString());
        r.secure = c.value(QLatin1String("secure")).toInt();
        r.httponly = c.value(QLatin1String("httponly")).toInt();
        r.has_expires = c.value(QLatin1String("has_expires")).toInt();
        r.creation = timeOf(c.value(QLatin1String("creation")));
        r.last_access = timeOf(c.value(QLatin1String("last_access")));
        r.expires = timeOf(c.value(QLatin1String("expires")));
    }
    Util_SetCacheValue(records.data(), static_cast<int>(records.size()), url.constData());
}

// The cookies are restored before the switch so that the sign-in is in place, but entering goes on
// even when the restore is skipped. It runs on the caller's thread.
int MvpEntry::enterClassRoom(QString classId)
{
    const MvpStudentInfo s = currentStudent();
    restoreCookies(s);
    // These arrays hold the bytes behind the constData pointers and must live until the call
    // returns.
    const QByteArray id = classId.toUtf8(), student = s.studentId.toUtf8(), parent = s.parentId.toUtf8(),
                     token = s.userToken.toUtf8(), authorization = s.Authorization.toUtf8();
    if (Browla_SwitchClassToNewLine(
            id.constData(), student.constData(), parent.constData(), token.constData(), authorization.constData(), 0)) {
        qos("app_MVP_enterClassRoom_success");
        return 0;
    }
    qos("app_MVP_enterClassRoom_failed", QStringLiteral("Browla_SwitchClassToNewLine failed"));
    return -3;
}

// Percent-encoding keeps an id from altering the query: 42 stays 42, while "a&b" is sent as
// "a%26b".
QString MvpEntry::requestUrl(const QString& service, const QString& path) const
{
    QString id;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        id = m_student.studentId;
    }
    return CConfigJson::ShareInstance()->serviceByKey(service) + path
        + QString::fromLatin1(QUrl::toPercentEncoding(id));
}

std::string MvpEntry::get(const QString& url, long* status) const
{
    CHttpClient::Headers headers;
    for (const auto& header : getHeaders()) {
        // A value with a line break would end the header early and start another one.
        if (header.second.find_first_of("\r\n") == std::string::npos)
            headers.insert(header);
    }
    CHttpClient client;
    std::string body;
    client.Gets(url.toStdString(), headers, body);
    if (status)
        *status = client.responseCode();
    return body;
}

// One poll cycle: read the switch, publish it, schedule the next. An empty or unreadable reply or
// a non-zero code emits nothing, so the last known state holds until a later cycle succeeds.
void MvpEntry::pollTask()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopped) {
            qos("app_queryMvpEntry_stop_post");
            return;
        }
    }
    // -1 means not yet known and is asked again each cycle; 1 polls, and 0 ends the chain. Only
    // this task touches m_enable, so it takes no lock.
    if (m_enable == -1)
        m_enable = Browla_EnableMVP();
    if (m_enable == 1) {
        QString path;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            path = m_switchPath;
        }
        const std::string body = get(requestUrl(QStringLiteral("mvpswitch"), path));
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(body));
        const QJsonObject reply = doc.object();
        if (!body.empty() && doc.isObject() && codeOf(reply) == 0) {
            const QJsonObject data = reply.value(QLatin1String("data")).toObject();
            // An ri of 30 sets a 30-second interval; 0, -5, the text "30" or a missing value falls
            // back to the default.
            const QJsonValue ri = data.value(QLatin1String("ri"));
            bool normal = false, urgent = false;
            QString note;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                // No interval, or none above 0, would poll in a tight loop.
                m_interval = ri.isDouble() && ri.toInt() > 0 ? ri.toInt() : m_defaultInterval;
                // "ON" or "On" counts as on; other text, a missing key or a JSON true counts as
                // off.
                m_normalEntry = data.value(QLatin1String("normalEntry"))
                                    .toString()
                                    .compare(QLatin1String("on"), Qt::CaseInsensitive)
                    == 0;
                m_urgentMode = data.value(QLatin1String("urgentEntry"))
                                   .toString()
                                   .compare(QLatin1String("on"), Qt::CaseInsensitive)
                    == 0;
                m_notice = data.value(QLatin1String("urgentNote")).toString();
                // Copied so the signals go out after the lock is released: a directly connected
                // slot that calls normalEntry() or urgentMode() would otherwise deadlock.
                normal = m_normalEntry;
                urgent = m_urgentMode;
                note = m_notice;
            }
            emit signal_MvpNormalEntry(normal);
            emit signal_MvpUrgentMode(urgent, note);
        }
    } else {
        qos("app_queryMvpEntry_ignore",
            m_enable == 0 ? QStringLiteral("because disabled!") : QStringLiteral("because getting enable!"));
    }
    // The stop flag is read again because stop() may have been called during the request. An
    // interval from this reply already applies to the next wait.
    int interval = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_enable == 0 || m_stopped)
            return;
        interval = m_interval;
    }
    postDelay([this] { post([this] { pollTask(); }); }, interval);
}

// Each path emits the signal once. Failures send false with an empty list; an empty data array
// sends true, so a receiver can tell "no classes" from "no answer".
void MvpEntry::classListTask()
{
    QString path;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        path = m_classPath;
    }
    long status = 0;
    const std::string body = get(requestUrl(QStringLiteral("mvpclass"), path), &status);
    const QString text = logPrefix(body);
    QList<MvpClassInfo> list;
    // An error page is no class list, whatever it holds.
    if (body.empty() || status != 200) {
        qos("app_queryClassInfo_error", QStringLiteral("request failed,httpcode=%1").arg(status));
        emit signal_MvpClassList(false, list);
        return;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(body));
    if (!doc.isObject()) {
        qos("app_queryClassInfo_error", QStringLiteral("json parse error,result=") + text);
        emit signal_MvpClassList(false, list);
        return;
    }
    const QJsonObject reply = doc.object();
    if (codeOf(reply) != 0) {
        qos("app_queryClassInfo_error", QStringLiteral("class list request failed,result=%1").arg(text));
        emit signal_MvpClassList(false, list);
        return;
    }
    // A missing data field, or one that is not an array, also reads as empty and so counts as
    // success.
    const QJsonArray data = reply.value(QLatin1String("data")).toArray();
    if (data.isEmpty()) {
        qos("app_queryClassInfo_error", QStringLiteral("class list failed,json data empty!"));
        emit signal_MvpClassList(true, list);
        return;
    }
    // Items that are not objects, and empty objects, are skipped, so the list can be shorter than
    // the array.
    for (const QJsonValue& item : data) {
        const QJsonObject o = item.toObject();
        if (!o.isEmpty())
            list.append(MvpClassInfo::fromJson(o));
    }
    emit signal_MvpClassList(true, list);
}
