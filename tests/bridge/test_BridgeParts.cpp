/*
 * Checks the parts of the bridge that need no browser window or helper process: configuration,
 * origin checks, digests, JSON helpers, masking and a send buffer. Tests that depend on settings
 * build a ResourcesDir first, write config.json through it and then call the getters. The loaded
 * settings are state of the whole process and stay after the ResourcesDir is gone, so the order of
 * write, read and reload decides what a getter returns. Many of the other tests are tables of
 * input and expected result, whose rows go through EXPECT so that one failing row does not hide
 * the next.
 */
#include "AbilityManager.h"
#include "BridgeOrigin.h"
#include "SendBuffer.h"
#include "TempHome.h"
#include "util/Config.h"
#include "util/JsonUtil.h"
#include "util/RenderUtil.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Points LUMO_RESOURCES_DIR at a folder of its own for the test's life.
class ResourcesDir
{
public:
    ResourcesDir()
    {
        // The old value has to be read before qputenv overwrites it. home_ is a member, so it is
        // already built here and its path can be used.
        saved_ = qgetenv("LUMO_RESOURCES_DIR");
        qputenv("LUMO_RESOURCES_DIR", home_.path().toLocal8Bit());
    }
    ~ResourcesDir()
    {
        // qgetenv gives an empty array both for an unset variable and for an empty one, so either
        // ends up unset.
        if (saved_.isEmpty())
            qunsetenv("LUMO_RESOURCES_DIR");
        else
            qputenv("LUMO_RESOURCES_DIR", saved_);
    }
    void write(const QByteArray& text)
    {
        // Each call replaces the whole file. The local QFile closes and flushes as it goes out of
        // scope, so a getter called after write() returns finds the complete text.
        QFile file(home_.path() + "/config.json");
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(text);
    }
    QString path(const QString& name) const { return home_.path() + "/" + name; }

private:
    TempHome home_;
    QByteArray saved_;
};

} // namespace

// Each test case runs in a process of its own, so the configuration starts unloaded in every one.
TEST(BridgeConfig, MissingThenBrokenFileKeepsTheDefaultsAndIsReadAgainUntilItLoads)
{
    ResourcesDir dir;
    EXPECT_EQ(util::dbytype(), "na");
    EXPECT_EQ(util::getSpeaker(), "default");
    dir.write("not json {");
    EXPECT_EQ(util::dbytype(), "na");
    EXPECT_FALSE(util::IsDebug());
    // No reloadConfig() is needed: neither earlier attempt loaded anything, so the next getter
    // still tries the file.
    dir.write(R"({"version": "3.1.0", "debug": true,})");
    EXPECT_EQ(util::getVersion(), "3.1.0") << "trailing commas are allowed";
    EXPECT_TRUE(util::IsDebug());
    EXPECT_EQ(util::dbytype(), "") << "an absent text is empty, its default gone";
    EXPECT_EQ(util::getSpeaker(), "default") << "only a present speaker replaces it";
    EXPECT_TRUE(util::IsEnableAR()) << "on until the browser process says otherwise";
}

TEST(BridgeConfig, ChangedFileCountsOnlyAfterTheReload)
{
    ResourcesDir dir;
    dir.write(R"({"version": "1.0.0", "speaker": "Built-in", "bridgeOrigins": ["http://a.test:81"]})");
    EXPECT_EQ(util::getVersion(), "1.0.0");
    // Once a file has loaded, getters answer from memory: the disk now says 2.0.0, yet 1.0.0 is
    // returned until the reload.
    dir.write(R"({"version": "2.0.0"})");
    EXPECT_EQ(util::getVersion(), "1.0.0");
    EXPECT_EQ(util::getSpeaker(), "Built-in");
    util::reloadConfig();
    EXPECT_EQ(util::getVersion(), "2.0.0");
    // A reload does not merge: the second file names no bridgeOrigins, so the list from the first
    // one is emptied.
    EXPECT_TRUE(util::getBridgeOrigins().empty());
    dir.write("broken");
    util::reloadConfig();
    EXPECT_EQ(util::getVersion(), "2.0.0") << "a broken file changes nothing";
}

TEST(BridgeConfig, GettersOnOtherThreadsReadWholeValuesWhileTheRendererReloads)
{
    ResourcesDir dir;
    // The only two values ever written differ in both letter and length, so a half-replaced string
    // equals neither and counts as torn.
    const std::string a(300, 'a'), b(500, 'b');
    dir.write(QByteArray::fromStdString("{\"version\": \"" + a + "\"}"));
    // The settings read before this test came from another file: the reader starts on this one.
    util::reloadConfig();
    ASSERT_EQ(util::getVersion(), a);
    std::atomic<bool> stop { false };
    std::atomic<int> torn { 0 };
    // From here to join() nothing may return early, as a failing ASSERT would: destroying a
    // std::thread that is still joinable terminates the process.
    std::thread reader([&] {
        while (!stop) {
            const std::string v = util::getVersion();
            if (v != a && v != b)
                ++torn;
        }
    });
    for (int i = 0; i < 200; ++i) {
        // Pass 0 writes b, so the very first reload already changes the value the reader is
        // copying; odd passes bring a back.
        dir.write(QByteArray::fromStdString("{\"version\": \"" + (i % 2 ? a : b) + "\"}"));
        util::reloadConfig();
    }
    stop = true;
    reader.join();
    EXPECT_EQ(torn, 0);
}

TEST(BridgeOrigin, OnlyTheConfiguredOriginsAndTheApplicationFolderAreTrusted)
{
    ResourcesDir dir;
    // Each setting here opens its own way in. A bare host in the domain list stands for https on
    // the default port, so ppt.cdn.test passes without a port and fails with :8443. An entry
    // written as an origin keeps its port, so ware.test passes only with :8443.
    dir.write(R"({"url": "https://www.school.test/home", "cookieDomain": ".school.test",
        "dcwHost": "https://dcw.vendor.test", "bridgeOrigins": ["http://127.0.0.1:8123"],
        "dynamic_ppt_domain_list": {"a": ["ppt.cdn.test"], "b": ["https://ware.test:8443"]}})");
    // This page has to exist on disk for its rows to pass, because a path in the application
    // folder without a file is refused.
    const std::string inside
        = "file://" + util::GetAppFolder() + "/LumoVenxo.app/Contents/MacOS/render/web/bzcontainer.html";
    // Scheme, host and port decide; letter case, a user name, path and query do not, and 443
    // equals no port for https. The cookie domain matches whole labels: classroom.school.test is
    // below it, while evilschool.test merely ends in the same letters.
    const struct
    {
        std::string url;
        bool trusted;
    } cases[] = {
        { "https://www.school.test/other?x=1", true },
        { "HTTPS://WWW.SCHOOL.TEST:443/", true },
        { "http://www.school.test/", false }, // another scheme
        { "https://ppt.cdn.test:8443/", false }, // another port
        { "https://classroom.school.test/", true }, // below the cookie domain
        { "https://school.test/", true },
        { "http://classroom.school.test/", false }, // cookie domain needs https
        { "https://evilschool.test/", false },
        { "https://school.test.evil.test/", false },
        { "https://dcw.vendor.test/dcw/app/container?x", true },
        { "https://ppt.cdn.test/deck/1", true },
        { "https://ware.test:8443/x", true },
        { "https://ware.test/x", false },
        { "http://127.0.0.1:8123/page", true },
        { "http://127.0.0.1:8124/page", false },
        { "http://user@127.0.0.1:8123/page", true },
        { inside, true },
        { inside + "?x#y", true },
        { "file://" + util::GetAppFolder() + "/LumoVenxo.app/Contents/none.html", false }, // no such file
        { "file:///etc/passwd", false },
        { "file://" + util::GetAppFolder() + "/../secret.html", false },
        { "file://" + util::GetAppFolder() + "/Contents/%2e%2e/%2e%2e/x.html", false },
        { "about:blank", false },
        { "data:text/html,hi", false },
        { "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(BridgeOrigin::isTrusted(c.url), c.trusted) << c.url;
}

// Two conditions must hold: the path has to lead through the folder, and the place its links
// resolve to has to be there too. into.html fails the first and out.html the second.
TEST(BridgeOrigin, AFileIsInsideTheFolderByItsRealPlace)
{
    TempHome home;
    const std::string folder = home.path().toStdString() + "/app";
    const std::string outside = home.path().toStdString() + "/outside";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder + "/web")));
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(outside)));
    for (const std::string& file : { folder + "/web/page.html", outside + "/other.html" }) {
        // Opening for writing creates the empty file, which is all the check needs; without it the
        // rows would be refused as missing files.
        QFile f(QString::fromStdString(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Arguments go in the order of QFile::link: the existing target first, then where the link is
    // made.
    const auto link = [](const std::string& target, const std::string& at) {
        return QFile::link(QString::fromStdString(target), QString::fromStdString(at));
    };
    ASSERT_TRUE(link(folder + "/web/page.html", outside + "/into.html"));
    ASSERT_TRUE(link(outside + "/other.html", folder + "/web/out.html"));
    // Here the link is a directory in the middle of the path, so looking at the last component
    // alone would miss that outdir/other.html leaves the folder.
    ASSERT_TRUE(link(outside, folder + "/web/outdir"));
    ASSERT_TRUE(link(folder + "/web/page.html", folder + "/web/alias.html"));
    ASSERT_TRUE(link(folder, home.path().toStdString() + "/applink"));
    // The row with a query and fragment names the folder only after the question mark, so it shows
    // that these are cut off before the path is judged. The folder itself does not count as
    // inside.
    const struct
    {
        std::string url;
        bool inside;
    } cases[] = {
        { "file://" + folder + "/web/page.html", true },
        { "file://" + folder + "/web/alias.html", true }, // a link inside to inside
        { "file://" + folder + "/web/../web/page.html", true },
        { "file://" + folder + "/web/out.html", false }, // a link inside pointing out
        { "file://" + folder + "/web/outdir/other.html", false },
        { "file://" + outside + "/into.html", false }, // a link from outside into the folder
        { "file://" + home.path().toStdString() + "/applink/web/page.html", false },
        { "file://" + outside + "/other.html?" + folder + "/web/page.html#" + folder, false },
        { "file://" + folder + "/web/none.html", false },
        { "file://" + folder, false },
        { "file://" + folder + "/web/%2e%2e/%2e%2e/outside/other.html", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(BridgeOrigin::isFileInside(c.url, folder), c.inside) << c.url;
    // The folder named through a link stands for its real place.
    EXPECT_TRUE(
        BridgeOrigin::isFileInside("file://" + folder + "/web/page.html", home.path().toStdString() + "/applink"));
}

TEST(BridgeUtil, FileDigestsMatchAnIndependentMd5)
{
    TempHome home;
    const struct
    {
        const char* name;
        // The big file has 20004 bytes, which is 312 MD5 blocks of 64 and 36 bytes over, so a
        // digest that lost the end would differ.
        QByteArray content;
    } files[] = { { "empty", QByteArray() }, { "abc", "abc" }, { "big", QByteArray(20000, 'x') + "tail" } };
    for (const auto& f : files) {
        QFile file(home.path() + "/" + f.name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(f.content);
        // QFile buffers writes, so without closing first the digest could be taken of a shorter
        // file.
        file.close();
        EXPECT_EQ(util::getFileMD5(file.fileName().toStdString()),
            QCryptographicHash::hash(f.content, QCryptographicHash::Md5).toHex().toStdString())
            << f.name;
    }
    // A missing file gives an empty text, which differs from the digest of an empty file.
    EXPECT_EQ(util::getFileMD5((home.path() + "/missing").toStdString()), "");
}

TEST(BridgeUtil, OsVersionIsThreeNumbersAndTheUserAgentCarriesItAndTheVersion)
{
    ResourcesDir dir;
    dir.write(R"({"version": "3.1.0"})");
    const std::string os = util::getOsVersion();
    EXPECT_EQ(std::count(os.begin(), os.end(), '.'), 2) << os;
    const std::string ua = util::GetBrowserUA();
    // rfind with position 0 can match only at the start, so this tests a prefix; the product part
    // below may stand anywhere.
    EXPECT_EQ(ua.rfind("Mozilla/5.0 (Macintosh; Intel Mac OS X " + os + ")", 0), 0u) << ua;
    EXPECT_NE(ua.find(" BRENZO/3.1.0 PCStudent"), std::string::npos) << ua;
}

TEST(BridgeJson, DictionariesFromTextAndTypedReadsWithDefaults)
{
    CefRefPtr<CefDictionaryValue> dict;
    // Valid JSON that is not an object is refused like broken text, and the output reference stays
    // null.
    EXPECT_FALSE(util::json::GetDictionaryVarString("[1, 2]", dict));
    EXPECT_FALSE(util::json::GetDictionaryVarString("nope", dict));
    EXPECT_FALSE(dict);
    ASSERT_TRUE(util::json::GetDictionaryVarString(R"({"i": 3, "d": 3.5, "s": "3", "l": [1],})", dict));
    EXPECT_EQ(util::json::GetDictValue(dict, "i", -1), 3);
    // The type of the default picks the type read, and nothing is converted: 3.5 is not cut to 3
    // and "3" is not parsed, so both give -1.
    EXPECT_EQ(util::json::GetDictValue(dict, "d", -1), -1);
    EXPECT_EQ(util::json::GetDictValue(dict, "s", -1), -1);
    EXPECT_EQ(util::json::GetDictValue(dict, "s", CefString("x")).ToString(), "3");
    EXPECT_EQ(util::json::GetDictValue(dict, "l", CefRefPtr<CefListValue>())->GetSize(), 1u);
    EXPECT_EQ(util::json::GetDictValue(CefRefPtr<CefDictionaryValue>(), "i", 7), 7);
    EXPECT_EQ(util::json::DictToString(CefDictionaryValue::Create()), "{}");
}

TEST(BridgeAbilities, LoggedParametersNeverCarryTokens)
{
    // Masking works at three levels. setAccessToken hides everything because of the method, as the
    // member name "value" gives nothing away; in an object only the telling members are hidden, at
    // depth too; text that is not JSON is hidden whole if it mentions a token.
    const struct
    {
        const char* method;
        const char* params;
        const char* shown;
    } cases[] = {
        { "getNativeEnv", R"({"a":1})", R"({"a":1})" },
        { "setAccessToken", R"({"value":"abc"})", "***" },
        { "initClassroom", R"({"accessToken":"t","room":{"authorization":"x","id":2}})",
            R"({"accessToken":"***","room":{"authorization":"***","id":2}})" },
        { "createEngine", "token=abc", "***" },
        { "createEngine", "plain", "plain" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(AbilityManager::loggableParams(c.method, c.params), c.shown) << c.method << " " << c.params;
}

TEST(BridgeSendBuffer, GrowsOnlyForALargerFrame)
{
    SendBuffer buffer;
    // 1000 allocates, 500 fits, 2000 allocates again and the second 2000 fits: two allocations,
    // with the capacity exactly the largest size asked for.
    for (size_t size : { 1000u, 500u, 2000u, 2000u })
        buffer.reserve(size);
    EXPECT_EQ(buffer.allocations(), 2);
    EXPECT_EQ(buffer.capacity(), 2000u);
}

TEST(BridgeSecrets, LogAndAnalyticsCopiesMaskTokenAuthAndPasswordMembers)
{
    // Names match in any letter case and by part, as Password and authCode show, also inside
    // lists. The result is written anew with members in key order, so room comes before token in
    // the expected text although the input has them the other way round.
    const struct
    {
        const char* text;
        const char* shown;
    } cases[] = {
        { R"({"token":"s3cret","room":"r"})", R"({"room":"r","token":"***"})" },
        { R"({"Password":"p","list":[{"authCode":"a"}],"n":1})",
            R"({"Password":"***","list":[{"authCode":"***"}],"n":1})" },
        { "{}", "{}" },
        { "token s3cret", "***" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(util::json::MaskSecrets(c.text), c.shown) << c.text;
}
