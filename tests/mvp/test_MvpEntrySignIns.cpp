// Remembered sign-ins: the current child, captures from the cookie jar and the native entry.
#include "MvpTestEnv.h"

#include "CLocalConfig.h"
#include "CLocalLog.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstring>

using namespace mvptest;

namespace {

// The ids in their stored order, which matters: a start makes the last one the current child.
QStringList remembered()
{
    QStringList ids;
    for (const QVariant& e : CLocalConfig::ShareInstance()->loadKeyQVariant("login-students").toList())
        ids << e.toMap().value("studentId").toString();
    return ids;
}

// The first entry with this id, or an empty map, whose values then read as empty texts.
QVariantMap rememberedEntry(const QString& id)
{
    for (const QVariant& e : CLocalConfig::ShareInstance()->loadKeyQVariant("login-students").toList()) {
        if (e.toMap().value("studentId").toString() == id)
            return e.toMap();
    }
    return {};
}

} // namespace

TEST_F(MvpTest, SetQueryIdPicksTheChild)
{
    start();
    ASSERT_TRUE(waitForEvent("app_MVP_getStudentList", "0"));
    // No child is remembered, so even the fallback to the first one fails: the attempt is logged
    // and the current id stays empty.
    m_entry->SetQueryId("");
    EXPECT_TRUE(messagesOf("app_setQueryId").contains("empty uid, try to use first!"));
    EXPECT_TRUE(messagesOf("app_LoadStudentCacheInfoByUID_failed!").contains("uid=, exist_uids={}, first=1"));
    EXPECT_EQ(messagesOf("app_setQueryId_failed"), QStringList { "unknown uid" });
    EXPECT_EQ(m_entry->GetQueryId(), "");

    remember({ entry("1", "One", "a1"), entry("2", "Two", "a2") });
    m_entry->SetQueryId("");
    // An empty id takes the first remembered child, whereas a start takes the last. The list is
    // read at the time of the call, so entries stored after the start are found.
    EXPECT_EQ(m_entry->GetQueryId(), "1");
    m_entry->SetQueryId("2");
    EXPECT_EQ(m_entry->currentStudent().Authorization, "a2");
    EXPECT_EQ(m_entry->getHeaders().at("Authorization"), "a2");
    // An unknown id does not leave child 2 in place: the current child is cleared, and the headers
    // go out with an empty authorization.
    m_entry->SetQueryId("9");
    EXPECT_TRUE(messagesOf("app_LoadStudentCacheInfoByUID_failed!").contains("uid=9, exist_uids={1,2,}, first=0"));
    EXPECT_EQ(m_entry->GetQueryId(), "");
    EXPECT_EQ(m_entry->getHeaders().at("Authorization"), "");
    const QList<QPair<QString, QString>> pairs { { "1", "One" }, { "2", "Two" } };
    EXPECT_EQ(m_entry->getStudentList(), pairs);
}

TEST_F(MvpTest, StartTakesTheLastRememberedChild)
{
    remember({ entry("1", "One", "a1"), entry("2", "Two", "a2") });
    start();
    ASSERT_TRUE(waitForEvent("app_MVP_getStudentList", "2"));
    EXPECT_TRUE(waitUntil([&] { return m_entry->GetQueryId() == "2"; }));
}

TEST_F(MvpTest, CaptureRemembersTheSignInWithItsSecretsInTheKeychain)
{
    start();
    ASSERT_TRUE(waitForEvent("app_cache_student_failed!", "get cef Cache failed!")); // empty jar at start
    setCookie("studentId", "7");
    // The quotes belong to the cookie and are taken off for the child's Authorization. The secret
    // values all end in the same word, so one search at the end finds a leak of any of them.
    setCookie("Authorization", "\"abc-SECRET\"");
    setCookie("userToken", "tok-SECRET");
    setCookie("parentId", "p7");
    setCookie("other", "cookie-SECRET");
    m_entry->slot_cacheCookie(QString::fromStdString(startUrl()), 0);
    ASSERT_TRUE(waitUntil([&] { return m_entry->GetQueryId() == "7"; }));
    EXPECT_EQ(m_entry->currentStudent().Authorization, "abc-SECRET");

    // The loaded entry is complete because the secrets are joined to it from the keychain; the
    // settings file itself holds only the four keys checked below.
    const QVariantMap saved = rememberedEntry("7");
    EXPECT_EQ(saved.value("Authorization").toString(), "abc-SECRET");
    EXPECT_EQ(saved.value("parentId").toString(), "p7");
    EXPECT_EQ(saved.value("cacheUrl").toString(), QString::fromStdString(startUrl()));
    const QString file = settingsFileText();
    const QJsonObject fileEntry = QJsonDocument::fromJson(file.toUtf8()).object().value("login-students")[0].toObject();
    // QJsonObject returns its keys sorted, so the comparison does not depend on the order of
    // writing.
    EXPECT_EQ(fileEntry.keys(), (QStringList { "cacheUrl", "parentId", "studentId", "userName" }));
    const QJsonObject secrets = QJsonDocument::fromJson(keychainItem("7").toUtf8()).object();
    EXPECT_EQ(secrets.value("Authorization").toString(), "abc-SECRET");
    EXPECT_EQ(secrets.value("userToken").toString(), "tok-SECRET");
    // The saved jar is kept whole, including cookies the entry has no field for, and therefore
    // counts as a secret too.
    EXPECT_TRUE(secrets.value("cacheString").toString().contains("cookie-SECRET"));

    // Nothing secret in the settings file, the log or the events.
    CLocalLog::ShareInstance()->flush();
    QFile log(CLocalLog::ShareInstance()->logPathFileName());
    log.open(QIODevice::ReadOnly);
    QString traces = file + QString::fromUtf8(log.readAll());
    for (const OutboxEvent& e : events())
        traces += e.event + e.message;
    EXPECT_FALSE(traces.contains("SECRET"));
}

TEST_F(MvpTest, RememberedChildMovesToTheEndAndKeepsItsName)
{
    QVariantMap seven = entry("7", "Mia", "old");
    // Child 8 is last and so becomes the current one at the start; the capture below then has to
    // move 7 behind it.
    remember({ seven, entry("8", "Ben", "a8") });
    start();
    ASSERT_TRUE(waitUntil([&] { return m_entry->GetQueryId() == "8"; }));
    // The jar holds no user name, so the capture has to keep "Mia" from the stored entry while it
    // replaces the old authorization.
    setCookie("studentId", "7");
    setCookie("Authorization", "new");
    m_entry->slot_cacheCookie(QString::fromStdString(startUrl()), 0);
    ASSERT_TRUE(waitUntil([&] { return remembered() == QStringList({ "8", "7" }); }));
    EXPECT_EQ(rememberedEntry("7").value("userName").toString(), "Mia");
    EXPECT_EQ(rememberedEntry("7").value("Authorization").toString(), "new");
    EXPECT_EQ(m_entry->currentStudent().userName, "Mia");

    // Another child than the current one is refused.
    m_entry->cache_student(QString::fromStdString(startUrl()), "8", false);
    EXPECT_TRUE(messagesOf("app_cache_student_ignore!").contains("uid=8,cur_uid=7"));
}

TEST_F(MvpTest, ACookieSetCapturesAfterItsDelay)
{
    start();
    // The start captures twice (the list read queues one): both must have found the jar empty, or the queued
    // one takes the cookies below at once.
    ASSERT_TRUE(waitUntil([&] { return messagesOf("app_cache_student_failed!").size() == 2; }));
    setCookie("studentId", "5");
    setCookie("userName", "Zoe");
    QElapsedTimer timer;
    timer.start();
    m_entry->slot_cacheCookie(QString::fromStdString(startUrl()), 2); // 2 "seconds" of 20 ms
    ASSERT_TRUE(waitUntil([&] { return m_entry->GetQueryId() == "5"; }));
    // Two seconds of 20 ms are 40 ms. The timer starts before the call, so the time lost in
    // polling can only add to it.
    EXPECT_GE(timer.elapsed(), 40);
    EXPECT_EQ(remembered(), QStringList { "5" });
}

TEST(MvpCookieTime, TextsReadAndWrite)
{
    // Missing fields and fields that are no number become 0, and a ninth number is ignored.
    const struct
    {
        const char* text;
        __tagBrowserCookieInfo::__tagTime time;
    } cases[] = {
        { "2020,1", { 2020, 1, 0, 0, 0, 0, 0, 0 } },
        { "a,b", { 0, 0, 0, 0, 0, 0, 0, 0 } },
        { "", { 0, 0, 0, 0, 0, 0, 0, 0 } },
        { "1,2,3,4,5,6,7,8,9", { 1, 2, 3, 4, 5, 6, 7, 8 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Filled with nines, so that a field the function leaves untouched differs from the
        // expected 0.
        __tagBrowserCookieInfo::__tagTime t { 9, 9, 9, 9, 9, 9, 9, 9 };
        FunQString_2_BrowserCookieTime(c.text, t);
        EXPECT_EQ(0, std::memcmp(&t, &c.time, sizeof t));
    }
    QString text;
    FunBrowserCookieTime_2_QString({ 2024, 5, 1, 20, 13, 4, 5, 600 }, text);
    EXPECT_EQ(text, "2024,5,1,20,13,4,5,600");

    // An invalid address that is never read: it only shows that a count of 0 makes the function
    // store a null pointer itself.
    __tagBrowserCookieInfo* list = reinterpret_cast<__tagBrowserCookieInfo*>(1);
    FunAllocCefCookieInfoList(list, 0);
    EXPECT_EQ(list, nullptr);
    FunAllocCefCookieInfoList(list, 2);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list[1].key[0], '\0');
    // The array belongs to the caller and is released with delete[].
    delete[] list;
}

TEST_F(MvpTest, EnterRestoresTheCookiesUnlessSignedInAndSwitches)
{
    EntryCallback callback;
    browla::SetCallback(&callback);
    start();
    ASSERT_TRUE(waitForEvent("app_cache_student_failed!"));
    setCookie("studentId", "7");
    setCookie("Authorization", "\"auth-7\"");
    setCookie("userToken", "tok-7");
    setCookie("parentId", "p7");
    setCookie("theme", "dark");
    m_entry->slot_cacheCookie(QString::fromStdString(startUrl()), 0);
    ASSERT_TRUE(waitUntil([&] { return m_entry->GetQueryId() == "7"; }));

    // The jar is still signed in as the child: nothing written, the switch made.
    clearJar();
    // The browser's value has a prefix, so the sign-in is recognised by the child's authorization
    // being contained in it, not by equality.
    setCookie("Authorization", "Bearer auth-7");
    EXPECT_EQ(m_entry->enterClassRoom("88"), 0);
    EXPECT_EQ(messagesOf("app_setcache_ignored!"), QStringList { "has logined!" });
    EXPECT_EQ(cookie("theme"), "");
    ASSERT_EQ(callback.entries.size(), 1u);
    EXPECT_EQ(callback.entries[0], (std::vector<std::string> { "1v1", "88", "7", "auth-7", "p7", "tok-7" }));
    EXPECT_TRUE(messagesOf("app_MVP_enterClassRoom_success").contains(""));

    // Signed in as someone else: the saved cookies round-trip back into the jar.
    setCookie("Authorization", "other");
    EXPECT_EQ(m_entry->enterClassRoom("88"), 0);
    EXPECT_EQ(cookie("theme"), "dark");
    // The jar gets the cookie back as it was captured, quotes included, although the child's own
    // authorization is kept without them.
    EXPECT_EQ(cookie("Authorization"), "\"auth-7\"");
    EXPECT_EQ(cookie("userToken"), "tok-7");

    // Refused by the framework.
    browla::SetCallback(nullptr);
    EXPECT_EQ(m_entry->enterClassRoom("88"), -3);
    EXPECT_EQ(messagesOf("app_MVP_enterClassRoom_failed"), QStringList { "Browla_SwitchClassToNewLine failed" });
}

TEST_F(MvpTest, SavedCookiesGoBackOnlyWhenTheBrowserIsNotSignedInAsTheChild)
{
    EntryCallback callback;
    browla::SetCallback(&callback);
    const QJsonArray cookies { QJsonObject { { "key", "theme" }, { "value", "dark" } },
        QJsonObject { { "key", "Authorization" }, { "value", "saved" } } };
    // The browser counts as signed in when its Authorization cookie contains the child's: "Bearer
    // auth-3" contains "auth-3", "Bearer other-child" does not. Without a cookie the saved ones go
    // back in any case, even for a child with an empty authorization.
    const struct
    {
        const char* current; // the current child's authorization
        const char* browser; // the browser's Authorization cookie, nullptr for none
        bool restored;
    } cases[] = {
        { "", "Bearer other-child", false }, // an empty authorization is in every sign-in
        { "auth-3", "Bearer other-child", true },
        { "auth-3", "Bearer auth-3", false },
        { "", nullptr, true },
        { "auth-3", nullptr, true },
    };
    // Named, so that no capture of the jar replaces the child while the cases run.
    remember({ entry("3", "Kai") });
    start();
    ASSERT_TRUE(waitUntil([&] { return m_entry->GetQueryId() == "3"; }));
    for (const auto& c : cases) {
        const std::string label = std::string(c.current) + " / " + (c.browser ? c.browser : "none");
        QVariantMap child = entry("3", "Kai", c.current);
        child.insert("cacheString", QString::fromUtf8(QJsonDocument(cookies).toJson(QJsonDocument::Compact)));
        remember({ child });
        // The current child is a loaded copy, so it has to be picked again before the entry just
        // stored takes effect.
        m_entry->SetQueryId("3");
        ASSERT_EQ(m_entry->currentStudent().Authorization, c.current) << label;
        clearJar();
        if (c.browser)
            setCookie("Authorization", c.browser);
        const int ignored = messagesOf("app_setcache_ignored!").size();
        m_entry->enterClassRoom("88"); // the framework refuses a child without authorization: not looked at here
        EXPECT_EQ(cookie("theme"), c.restored ? "dark" : "") << label;
        // c.browser is null only in cases that restore, so a null pointer is never compared with
        // the text.
        EXPECT_EQ(cookie("Authorization"), c.restored ? "saved" : c.browser) << label;
        EXPECT_EQ(messagesOf("app_setcache_ignored!").size(), ignored + (c.restored ? 0 : 1)) << label;
    }
    // The callback is a local of this test, so the framework has to let go of it before it is
    // destroyed.
    browla::SetCallback(nullptr);
}

TEST_F(MvpTest, RestoredCookiesAreCutToTheirFields)
{
    const std::string longName(300, 'k');
    const QString twoByte = QString(1100, QChar(0x00E9)); // 2200 UTF-8 bytes
    QJsonArray cookies { QJsonObject { { "key", QString::fromStdString(longName) }, { "value", "v" } },
        QJsonObject { { "key", "wide" }, { "value", twoByte }, { "httponly", 1 }, { "has_expires", 0 } } };
    QVariantMap child = entry("3", "Kai", "auth-3");
    child.insert("cacheString", QString::fromUtf8(QJsonDocument(cookies).toJson(QJsonDocument::Compact)));
    remember({ child });
    start();
    ASSERT_TRUE(waitUntil([&] { return m_entry->GetQueryId() == "3"; }));
    setCookie("Authorization", "someone");
    m_entry->enterClassRoom("88"); // no framework: refused, but the cookies go back first
    // The 300-character name is cut to 255, and the cookie is stored under the shortened name
    // instead of being dropped.
    EXPECT_EQ(cookie(longName.substr(0, 255)), "v");
    const std::string wide = cookie("wide");
    // The 1024th character would end at byte 2048, one too many. The cut falls before it, so no
    // half character is left and the text still decodes.
    EXPECT_EQ(wide.size(), 2046u); // 1023 whole characters of the 2047 bytes a field holds
    EXPECT_EQ(QString::fromStdString(wide), twoByte.left(1023));

    // Saved cookies that are no list, or an empty one.
    const struct
    {
        const char* cache;
        const char* event;
    } bad[] = { { "{}", "invaild data!" }, { "[]", "empty data!" } };
    // Both texts are valid JSON and fail for different reasons: an object is not a list, and an
    // empty list has nothing to write back. The jar is still not signed in as this child, so the
    // restore is attempted each time.
    for (const auto& b : bad) {
        child.insert("cacheString", b.cache);
        remember({ child });
        m_entry->SetQueryId("3");
        m_entry->enterClassRoom("88");
        EXPECT_TRUE(messagesOf("app_setcache_failed!").contains(b.event)) << b.cache;
    }
}
