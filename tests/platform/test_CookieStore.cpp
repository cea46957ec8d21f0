/*
 * Exercises a cookie jar at three levels: the store object itself, the Util_ calls on the
 * program's own jar, and browser messages routed to that jar. The fixture swaps the process-wide
 * keychain for an in-memory one and feeds its stores a clock the test can move. Tests put a store
 * in its own block and then open another on the same path, which imitates a restart. They look at
 * both halves of what was saved: cookie names in a JSON file, cookie values in one keychain item.
 */
#include "CookieStore.h"
#include "TempHome.h"

#include <MemoryKeychain.h>
#include <browla/Cookies.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

class CookieStoreTest : public ::testing::Test
{
protected:
    // setShared returns the store it replaces. TearDown hands that back; otherwise later tests in
    // this process would run against this test's keychain.
    void SetUp() override { m_previous = macos::Keychain::setShared(m_keychain); }
    void TearDown() override { macos::Keychain::setShared(m_previous); }
    std::string jarFile() const { return m_dir.filePath("Cookies.json").toStdString(); }
    browla::CookieStore make()
    {
        // The clock lambda captures this and reads m_now on every call, so moving m_now also moves
        // time for stores that already exist. A store made here must therefore not outlive the
        // fixture. Every call opens the same path.
        return browla::CookieStore(jarFile(), [this] { return m_now; });
    }
    // Joins cookies in the order given, so a comparison with this string checks the order of
    // forUrl as well as its contents.
    static std::string names(const std::vector<browla::CookieStore::Cookie>& cookies)
    {
        std::string out;
        for (const auto& c : cookies)
            out += c.name + "=" + c.value + ";";
        return out;
    }

    // Seconds since the epoch; a day is 86400.
    long long m_now = 1700000000;
    QTemporaryDir m_dir;
    std::shared_ptr<macos::MemoryKeychain> m_keychain = std::make_shared<macos::MemoryKeychain>();
    std::shared_ptr<macos::Keychain> m_previous;
};

} // namespace

TEST_F(CookieStoreTest, MatchesByHostDomainAndPath)
{
    browla::CookieStore store = make();
    // The URL has a capital letter, a port and the path /start, yet the queries below find the
    // cookie at lower case, without a port and at "/". The last argument is the lifetime in days,
    // and 0 makes a session cookie.
    ASSERT_TRUE(store.set("http://School.example:8080/start", "host", "1", 0));
    browla::CookieStore::Cookie domain;
    domain.name = "domain";
    domain.value = "2";
    domain.domain = ".school.example";
    ASSERT_TRUE(store.set("http://school.example/", domain));
    browla::CookieStore::Cookie path;
    path.name = "path";
    path.value = "3";
    path.path = "/class";
    ASSERT_TRUE(store.set("http://school.example/", path));
    browla::CookieStore::Cookie secure;
    secure.name = "secure";
    secure.value = "4";
    secure.secure = true;
    ASSERT_TRUE(store.set("https://school.example/", secure));
    EXPECT_FALSE(store.set("not a url", "x", "1", 0));

    // The expected strings fix the order too: the longer path comes first, so "path" precedes
    // "host" although it was set later. Matching respects boundaries: /class covers /class/7 but
    // not /classes, and evilschool.example does not count as a subdomain of school.example merely
    // because its text ends that way.
    const struct
    {
        const char* url;
        const char* cookies;
    } cases[] = {
        { "http://school.example/", "host=1;domain=2;" },
        { "https://school.example/x", "host=1;domain=2;secure=4;" },
        { "http://school.example/class/7", "path=3;host=1;domain=2;" },
        { "http://school.example/classes", "host=1;domain=2;" },
        { "http://www.school.example/", "domain=2;" },
        { "http://evilschool.example/", "" },
        { "http://example/", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(names(store.forUrl(c.url)), c.cookies) << c.url;

    std::string value;
    EXPECT_TRUE(store.value("http://school.example/", "host", value));
    EXPECT_EQ(value, "1");
    // Clearing goes by host and path but not by scheme: an http URL also removes the secure
    // cookie. The /class cookie stays because "/" lies outside its path.
    store.clear("http://school.example/");
    EXPECT_EQ(names(store.forUrl("https://school.example/class/1")), "path=3;");
}

TEST_F(CookieStoreTest, OnlyCookiesWithALifetimeOutliveTheProgramTheirValuesInTheKeychain)
{
    {
        browla::CookieStore store = make();
        store.set("http://school.example/", "studentId", "700001", 0);
        // The quotation marks belong to the value and must come back unchanged after the trip
        // through the keychain.
        store.set("http://school.example/", "Authorization", "\"secret-auth\"", 7);
        store.set("http://school.example/", "short", "gone-soon", 1);
        // Saved first with three days to live, then set again with none. The second call must also
        // withdraw the saved copy, or "old" would return when the jar is reopened.
        store.set("http://school.example/", "replaced", "old", 3);
        store.set("http://school.example/", "replaced", "new", 0); // a session cookie now
    }
    QFile file(QString::fromStdString(jarFile()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("Authorization"));
    // These are plain substring searches over the whole file, so a JSON key or cookie name
    // containing "old" or "new" would trip them as well.
    for (const char* secret : { "secret-auth", "gone-soon", "700001", "old", "new" })
        EXPECT_FALSE(text.contains(secret)) << secret;
    EXPECT_EQ(file.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);

    // Two days on, the one-day cookie is gone and the seven-day one has five days left. The
    // session cookies are missing because they were not kept, not because of the clock.
    m_now += 2 * 86400; // "short" has expired
    browla::CookieStore again = make();
    EXPECT_EQ(names(again.forUrl("http://school.example/")), "Authorization=\"secret-auth\";");

    again.clear("http://school.example/");
    std::string data;
    std::string error;
    // Clearing the last saved cookie must delete the keychain item itself, not leave an empty one
    // behind.
    EXPECT_EQ(m_keychain->read("com.brenzo.lumovenxo.cookies", "jar", data, error), macos::Keychain::Status::NotFound);
    EXPECT_EQ(names(make().forUrl("http://school.example/")), "");
}

TEST_F(CookieStoreTest, AFailingKeychainKeepsTheValuesOutOfTheFile)
{
    // Switched on before the store is built, so loading and saving both meet the failure.
    m_keychain->setFailing(true);
    {
        browla::CookieStore store = make();
        store.set("http://school.example/", "Authorization", "secret-auth", 7);
        std::string value;
        EXPECT_TRUE(store.value("http://school.example/", "Authorization", value)) << "still there for the run";
    }
    // The keychain has to work again before the last check; otherwise an empty result could mean
    // the values were unreadable rather than never saved.
    m_keychain->setFailing(false);
    QFile file(QString::fromStdString(jarFile()));
    // Passes when there is no file at all, and also when there is one without the value.
    EXPECT_FALSE(file.exists() && file.open(QIODevice::ReadOnly) && file.readAll().contains("secret"));
    EXPECT_EQ(names(make().forUrl("http://school.example/")), "");
}

TEST_F(CookieStoreTest, ALinkInTheJarsPlaceIsNeverReadOrWrittenThroughAndAFolderThereIsReported)
{
    const QString outside = m_dir.filePath("outside.json");
    {
        QFile f(outside);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The expiry lies far beyond m_now, so this cookie would count as live if the link were
        // followed.
        f.write("[{\"name\":\"planted\",\"domain\":\"a.example\",\"path\":\"/\",\"expires\":4000000000}]");
    }
    // Group and others get read access so that a store tightening the mode through the link would
    // be noticed below.
    ASSERT_TRUE(QFile::setPermissions(
        outside, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    const QDateTime age = QFileInfo(outside).lastModified();
    ASSERT_TRUE(QFile::link(outside, QString::fromStdString(jarFile())));
    std::string error;
    // The item is a JSON object whose keys are domain, path and name joined by newlines. With a
    // matching value in place, only the refusal of the link can keep "planted" out of the store.
    m_keychain->store("com.brenzo.lumovenxo.cookies", "jar", "{\"a.example\\n/\\nplanted\":\"v\"}", error);

    testing::internal::CaptureStderr();
    {
        browla::CookieStore store = make();
        std::string value;
        EXPECT_FALSE(store.value("http://a.example/", "planted", value));
        ASSERT_TRUE(store.set("http://a.example/", "sid", "1", 7)); // a sign-in
        ASSERT_TRUE(store.set("http://a.example/", "uid", "2", 7));
    }
    const std::string err = testing::internal::GetCapturedStderr();
    // Opening the jar and saving twice must give a single line in total, not one for each access.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("refusing the link at"), std::string::npos) << err;
    QFile f(outside);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("planted"));
    EXPECT_TRUE(QFileInfo(outside).permissions() & QFileDevice::ReadOther) << "mode unchanged";
    EXPECT_EQ(QFileInfo(outside).lastModified(), age);
    const QFileInfo jar(QString::fromStdString(jarFile()));
    // Saving puts a regular file where the link was, while the link's old target keeps its
    // content, mode and time.
    EXPECT_FALSE(jar.isSymLink());
    EXPECT_EQ(jar.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    browla::CookieStore again = make();
    std::string value;
    EXPECT_TRUE(again.value("http://a.example/", "sid", value));

    // A folder in its place: the write fails with its line.
    ASSERT_TRUE(QFile::remove(jar.filePath()));
    ASSERT_TRUE(QDir().mkpath(jar.filePath()));
    testing::internal::CaptureStderr();
    {
        browla::CookieStore store = make();
        // set succeeds even though the file cannot be written: the cookie is held for the run and
        // the failure shows only on stderr.
        ASSERT_TRUE(store.set("http://a.example/", "sid", "3", 7));
    }
    EXPECT_NE(testing::internal::GetCapturedStderr().find("writing the file failed"), std::string::npos);
}

TEST_F(CookieStoreTest, FrameworkCallsReadAndWriteTheProgramsJar)
{
    TempHome home; // the program's jar lives below its Application Support
    // Zeroed, so the fields not filled in below are empty strings and cleared flags. The first
    // record has no path and is still found under /a.
    __tagBrowserCookieInfo records[2] {};
    std::snprintf(records[0].key, sizeof records[0].key, "Authorization");
    std::snprintf(records[0].value, sizeof records[0].value, "abc");
    records[0].has_expires = 1;
    records[0].expires = { 2099, 1, 0, 1, 0, 0, 0, 0 };
    std::snprintf(records[1].key, sizeof records[1].key, "userName");
    std::snprintf(records[1].value, sizeof records[1].value, "%s", "小明");
    std::snprintf(records[1].path, sizeof records[1].path, "/");
    ASSERT_TRUE(Util_SetCacheValue(records, 2, "http://jar.example/"));

    // "abc" needs four bytes with its terminator, so three are too few and the call must fail
    // instead of shortening the value.
    char small[3];
    EXPECT_FALSE(Util_QueryCacheValue("http://jar.example/", "Authorization", small, sizeof small)) << "never cut";
    char buf[64];
    ASSERT_TRUE(Util_QueryCacheValue("http://jar.example/a", "Authorization", buf, sizeof buf));
    EXPECT_STREQ(buf, "abc");
    EXPECT_FALSE(Util_QueryCacheValue("http://other.example/", "Authorization", buf, sizeof buf));

    __tagBrowserCookieInfo* list = nullptr;
    int count = -1;
    // The callee sizes the list through this callback, so the memory comes from calloc here and is
    // released with free below.
    auto allocate = [](__tagBrowserCookieInfo*& l, int n) {
        l = n > 0 ? static_cast<__tagBrowserCookieInfo*>(std::calloc(n, sizeof(__tagBrowserCookieInfo))) : nullptr;
    };
    ASSERT_TRUE(Util_QueryAllCache(list, allocate, count, "http://jar.example/"));
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(list[0].key, "Authorization");
    // Neither record named a domain; the listing fills in the host of the URL it was set for.
    EXPECT_STREQ(list[0].domain, "jar.example");
    EXPECT_EQ(list[0].has_expires, 1);
    EXPECT_EQ(list[0].expires.year, 2099);
    EXPECT_STREQ(list[1].value, "小明");
    EXPECT_EQ(list[1].has_expires, 0);
    std::free(list);

    // An expiry in the past removes the cookie.
    records[0].expires.year = 2000;
    ASSERT_TRUE(Util_SetCacheValue(records, 1, "http://jar.example/"));
    EXPECT_FALSE(Util_QueryCacheValue("http://jar.example/", "Authorization", buf, sizeof buf));
}

#include "BrowserHost.h"
#include "MessageRoutes.h"
#include "browla/CefBrowserDelegate.h"

TEST_F(CookieStoreTest, PageMessagesAnswerFromTheJarAndTheStartPagesStudentIdReachesNewRenderers)
{
    TempHome home;
    const std::string url = "http://routes.example/start";
    std::vector<CefRefPtr<CefProcessMessage>> replies;
    browla::RouteTarget target;
    target.url = url;
    // Drops whatever it is given, so routes that need the browser's delegate can be accepted here
    // without acting on one.
    target.delegate = [](std::function<void(CefBrowserDelegate*)>) {};
    target.reply = [&](CefRefPtr<CefProcessMessage> m) { replies.push_back(m); };
    // Arguments are filled in before routing, and routeMessage must report the message as handled.
    // Replies pile up in the vector, hence the clear before each counted exchange.
    auto send = [&](const char* name, std::function<void(CefRefPtr<CefListValue>)> fill) {
        CefRefPtr<CefProcessMessage> m = CefProcessMessage::Create(name);
        fill(m->GetArgumentList());
        EXPECT_TRUE(browla::routeMessage(target, m)) << name;
    };
    send("msg_set_cookie", [](CefRefPtr<CefListValue> a) {
        // Argument 0 is a request number that the answer repeats, letting the page pair the two.
        a->SetInt(0, 4);
        a->SetString(1, "studentId");
        a->SetString(2, "700001");
    });
    // Setting studentId gives two messages in this order: the answer to the request, then the new
    // id for the renderer.
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0]->GetName().ToString(), "msg_set_cookie");
    EXPECT_EQ(replies[0]->GetArgumentList()->GetInt(0), 4);
    EXPECT_EQ(replies[1]->GetName().ToString(), "msg_set_student_id");
    EXPECT_EQ(replies[1]->GetArgumentList()->GetString(0).ToString(), "700001");
    // Slot 3 of the extra info carries the student id, looked up by URL, so another host gets an
    // empty string.
    EXPECT_EQ(browla::rendererExtraInfo(url)->GetString(3).ToString(), "700001");
    EXPECT_EQ(browla::rendererExtraInfo("http://other.example/")->GetString(3).ToString(), "");

    replies.clear();
    send("msg_get_cookie", [](CefRefPtr<CefListValue> a) { a->SetInt(0, 5); });
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0]->GetArgumentList()->GetInt(0), 5);
    EXPECT_EQ(replies[0]->GetArgumentList()->GetDictionary(1)->GetString("studentId").ToString(), "700001");

    replies.clear();
    send("msg_logout", [](CefRefPtr<CefListValue>) {});
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0]->GetName().ToString(), "msg_set_student_id");
    EXPECT_EQ(replies[0]->GetArgumentList()->GetString(0).ToString(), "");
    send("msg_clear_cookie", [](CefRefPtr<CefListValue> a) { a->SetInt(0, 6); });
    EXPECT_EQ(browla::rendererExtraInfo(url)->GetString(3).ToString(), "");
    // For these names only acceptance is checked, not their replies or effects.
    for (const char* name : { "msg_set_win_size", "msg_on_enter_class", "msg_update_install", "msg_js_call" })
        send(name, [](CefRefPtr<CefListValue> a) { a->SetString(0, "switchToNA"); });
}
