/*
 * Tests the C functions that answer the web page's questions about the client by filling a buffer
 * of the caller, and the URL query helper. The fixture points the functions at a temporary
 * Resources folder with its own config.json, and tests change that file or the environment before
 * asking again, so answers must not be kept from an earlier call. Most read the answer through
 * ask, which offers ample room; the buffer test calls the functions directly to check each
 * boundary. The machine id is also worked out from a made-up network folder, so its result does
 * not depend on the computer.
 */
#include "ScopedEnv.h"
#include "TempHome.h"

#include <browla/BrowlaApi.h>
#include <browla/MachineId.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using Query = void (*)(char*, int);

// The buffer is filled with X beforehand, so the end of the text must come from a terminator the
// query itself wrote.
std::string ask(Query query)
{
    std::vector<char> buf(4096, 'X');
    query(buf.data(), static_cast<int>(buf.size()));
    return buf.data();
}

// Creates missing parent folders and replaces an existing file, which lets a test overwrite the
// fixture's config. It returns void because the ASSERT macros need that; a failure ends only this
// helper and not the calling test.
void writeFile(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// A temporary home and a Resources folder with a shipped config.json of version 5.2.0.
class BrowlaQueries : public ::testing::Test
{
protected:
    void SetUp() override
    {
        writeFile(resources.path() + "/config.json", R"({"url":"http://127.0.0.1:1/","version":"5.2.0"})");
        env.set("LUMO_RESOURCES_DIR", resources.path().toStdString());
    }

    TempHome home;
    QTemporaryDir resources;
    ScopedEnv env;
};

} // namespace

TEST_F(BrowlaQueries, BuffersAreCutAndAlwaysTerminated)
{
    // Without a value this domain is empty, and the check for a non-empty text below would stop
    // the test.
    env.set("LUMO_DBY_DOMAIN", "https://dby.example.test");
    const struct
    {
        const char* name;
        Query query;
    } cases[] = {
        { "GetOS", Browla_GetOS },
        { "GetSysVersion", Browla_GetSysVersion },
        { "GetAppVersion", Browla_GetAppVersion },
        { "GetBrowserUA", Browla_GetBrowserUA },
        { "GetMachineID", Browla_GetMachineID },
        { "GetCachePath", Browla_GetCachePath },
        { "GetDBYDomain", Browla_GetDBYDomain },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = ask(c.query);
        ASSERT_FALSE(text.empty());
        const int len = static_cast<int>(text.size());
        // The sizes lie around the exact fit of len + 1. For "mac", size 1 leaves only the
        // terminator, 2 gives "m", 3 gives "ma", and 4 and 5 give the whole text.
        for (int size : { 1, 2, len - 1, len, len + 1, len + 2 }) {
            SCOPED_TRACE(size);
            std::string buf(static_cast<size_t>(len + 8), 'X');
            c.query(buf.data(), size);
            EXPECT_EQ(std::string(buf.c_str()), text.substr(0, static_cast<size_t>(size - 1)));
            // Everything from the given size on must still be X, so nothing is written past the
            // end the caller named.
            EXPECT_EQ(buf.substr(static_cast<size_t>(size)), std::string(static_cast<size_t>(len + 8 - size), 'X'));
        }
        // With no room even for the terminator, the buffer must stay exactly as it was.
        for (int size : { 0, -1 }) {
            std::string buf(8, 'X');
            c.query(buf.data(), size);
            EXPECT_EQ(buf, "XXXXXXXX");
        }
        // Nothing is compared here; the call only has to return without writing to the null
        // buffer.
        c.query(nullptr, 16);
    }
}

TEST_F(BrowlaQueries, ClientIdentity)
{
    EXPECT_EQ(ask(Browla_GetOS), "mac");
    EXPECT_EQ(ask(Browla_GetAppVersion), "5.2.0");
    EXPECT_EQ(ask(Browla_GetBrowserUA),
        "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) "
        "Chrome/63.0.3239.132 Safari/537.36 LumoVenxo/5.2.0");
    const std::string sys = ask(Browla_GetSysVersion);
    EXPECT_FALSE(sys.empty());
    EXPECT_EQ(sys.find('"'), std::string::npos);
}

TEST_F(BrowlaQueries, AppVersionEmptyWithoutReadableConfig)
{
    // The comma before the closing brace makes the JSON invalid, so no version is given although
    // the text still contains one.
    writeFile(resources.path() + "/config.json", R"({"version":"5.2.0",})");
    EXPECT_EQ(ask(Browla_GetAppVersion), "");
    QFile::remove(resources.path() + "/config.json");
    EXPECT_EQ(ask(Browla_GetAppVersion), "");
    // The user agent keeps its product name with nothing after the slash; "LumoVenxo/" is the 10
    // characters cut from the end.
    EXPECT_EQ(ask(Browla_GetBrowserUA).substr(ask(Browla_GetBrowserUA).size() - 10), "LumoVenxo/");
}

TEST_F(BrowlaQueries, CachePathIsCreatedPrivateUnderApplicationSupport)
{
    const std::string expected = (home.appSupport() + "/LuMoVenxo/Partitions/brenzo").toStdString();
    // The folder must be absent first, or the checks below would not show that the query creates
    // it.
    ASSERT_FALSE(QFileInfo::exists(QString::fromStdString(expected)));
    EXPECT_EQ(ask(Browla_GetCachePath), expected);
    struct stat st
    {
    };
    ASSERT_EQ(stat(expected.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(ask(Browla_GetCachePath), expected); // an existing folder is fine
}

TEST_F(BrowlaQueries, MachineIdIsStableUpperHexMd5)
{
    const std::string id = ask(Browla_GetMachineID);
    // An MD5 digest has 128 bits, which makes 32 hex digits.
    ASSERT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    EXPECT_EQ(ask(Browla_GetMachineID), id);
}

TEST(BrowlaMachineId, FirstRealInterfaceByNameElseMachineIdFile)
{
    QTemporaryDir dir;
    const QString net = dir.path() + "/net";
    const QString machineId = dir.path() + "/machine-id";
    // Lays out an interface as Linux does below /sys/class/net: a folder with one-line address and
    // type files, each ending in a newline.
    auto addInterface = [&](const QString& name, const QByteArray& mac, const QByteArray& type) {
        writeFile(net + "/" + name + "/address", mac + "\n");
        writeFile(net + "/" + name + "/type", type + "\n");
    };
    writeFile(machineId, "0123456789abcdef0123456789abcdef\n");

    // The network folder does not exist yet, so the id has to come from the machine-id file.
    EXPECT_EQ(browla::machineIdFrom(net.toStdString(), machineId.toStdString()), "8516AC99DC60603295DE7BDB6A153530");
    addInterface("lo", "00:00:00:00:00:00", "772");
    addInterface("aloop", "02:00:00:00:00:09", "772"); // a loopback by type, whatever its name
    addInterface("bond0", "00:00:00:00:00:00", "1"); // no address yet
    addInterface("wlan0", "aa:bb:cc:dd:ee:ff", "1");
    addInterface("eth0", "11:22:33:44:55:66", "1");
    // By name the order is aloop, bond0, eth0, lo, wlan0. The first is a loopback and the second
    // has an all-zero address, so eth0 is taken, although wlan0 was created before it.
    EXPECT_EQ(browla::machineIdFrom(net.toStdString(), machineId.toStdString()), "1B5DE627B4A25553BAF1F72AF9AFB96D");
    EXPECT_EQ(browla::machineIdFrom(dir.path().toStdString() + "/none", dir.path().toStdString() + "/none"), "");
}

TEST_F(BrowlaQueries, DefaultStartUrlOnlyWhenConfigured)
{
    // The start value shows that a refused query leaves the buffer alone, for an unset and for an
    // empty variable.
    char buf[64] = "untouched";
    env.unset("LUMO_START_URL");
    EXPECT_FALSE(Browla_GetBrowserDefaulURL(buf, sizeof buf));
    env.set("LUMO_START_URL", "");
    EXPECT_FALSE(Browla_GetBrowserDefaulURL(buf, sizeof buf));
    EXPECT_STREQ(buf, "untouched");
    env.set("LUMO_START_URL", "http://127.0.0.1:8080/start");
    EXPECT_TRUE(Browla_GetBrowserDefaulURL(buf, sizeof buf));
    EXPECT_STREQ(buf, "http://127.0.0.1:8080/start");
    EXPECT_FALSE(Browla_GetBrowserDefaulURL(nullptr, 64));
}

TEST_F(BrowlaQueries, VendorDomainAndMvpSwitchFromEnvironment)
{
    env.unset("LUMO_DBY_DOMAIN");
    EXPECT_EQ(ask(Browla_GetDBYDomain), "");
    const struct
    {
        const char* value; // null: unset
        // A whole number is passed on as it is, even -1 or 2. Anything else gives 1, including
        // "2x", where only the beginning is a number.
        int expected;
    } mvp[] = { { nullptr, 1 }, { "0", 0 }, { "1", 1 }, { "-1", -1 }, { "2", 2 }, { "", 1 }, { "no", 1 }, { "2x", 1 } };
    for (const auto& c : mvp) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        if (c.value)
            env.set("LUMO_ENABLE_MVP", c.value);
        else
            env.unset("LUMO_ENABLE_MVP");
        EXPECT_EQ(Browla_EnableMVP(), c.expected);
    }
}

TEST(BrowlaUrlQuery, QueryBetweenFirstQuestionMarkAndFragment)
{
    // The query starts after the first question mark, so a second one is part of it: "p?a=1?b=2"
    // gives "a=1?b=2". An empty query counts as not found.
    const struct
    {
        const char* url;
        bool found;
        const char* query;
    } cases[] = {
        { "https://a.test/room?x=1&y=2", true, "x=1&y=2" },
        { "https://a.test/room?x=1#top", true, "x=1" },
        { "https://a.test/p?a=1?b=2", true, "a=1?b=2" },
        { "?a", true, "a" },
        { "https://a.test/room", false, "" },
        { "https://a.test/room?", false, "" },
        { "https://a.test/room?#top", false, "" },
        { "https://a.test/#/room?x=1", false, "" }, // the '?' belongs to the fragment
        { "", false, "" },
        { nullptr, false, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url ? c.url : "(null)");
        char buf[64] = "";
        EXPECT_EQ(Browla_GetUrlQuery(c.url, buf, sizeof buf), c.found);
        EXPECT_STREQ(buf, c.query);
    }
    // Room for three characters and the terminator: the query is cut to "abc", and the call still
    // reports it as found.
    char small[4];
    EXPECT_TRUE(Browla_GetUrlQuery("https://a.test/?abcdef", small, sizeof small));
    EXPECT_STREQ(small, "abc");
    EXPECT_FALSE(Browla_GetUrlQuery("https://a.test/?abcdef", nullptr, 4));
}
