/*
 * Tests the reading of config.json into the shared configuration object: values, defaults, wrong
 * types and unreadable text. Most tests write a text to a temporary home, drop the shared instance
 * and let the next access read the file afresh. The instance, the path override and the
 * LUMO_START_URL variable are all process-wide, so the fixture resets them around each test. Two
 * sets of defaults matter: the initial values, kept when nothing could be read, and those for a
 * readable object that lacks a key.
 */
#include "CConfigJson.h"
#include "CLocalLog.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdlib>

namespace {

class ConfigJsonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // No framework start page: url() answers the file's "url".
        unsetenv("LUMO_START_URL");
        // Drops an instance that an earlier test may have left, as it would keep its old values.
        CConfigJson::PureInstance();
    }
    void TearDown() override
    {
        unsetenv("LUMO_START_URL");
        CConfigJson::PureInstance();
        CConfigJson::setConfigPathForTest(QString());
    }

    // Tests call this several times with the same path, so the file is truncated first. It is
    // closed before the load so that the whole text is on disk. The open is checked with EXPECT
    // because ASSERT cannot be used in a function that returns a value.
    CConfigJson* load(const QByteArray& text)
    {
        const QString path = m_home.path() + "/config.json";
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();
        return loadFrom(path);
    }
    // The order is what makes this work: the old instance is dropped, the path is set, and only
    // then does the first access read the file. Do not use a pointer from an earlier load after
    // this call.
    CConfigJson* loadFrom(const QString& path)
    {
        CConfigJson::PureInstance();
        CConfigJson::setConfigPathForTest(path);
        return CConfigJson::ShareInstance();
    }

    // These are the values before any file has been read. The one that differs from a readable but
    // empty object is ignoreProxy: true here, false there.
    static void expectInitialValues(const CConfigJson* config)
    {
        EXPECT_TRUE(config->version.isEmpty());
        EXPECT_TRUE(config->app.isEmpty());
        EXPECT_TRUE(config->url().isEmpty());
        EXPECT_TRUE(config->ChannelID.isEmpty());
        EXPECT_TRUE(config->sensorsUrl.isEmpty());
        EXPECT_TRUE(config->ppt_domain_list.isEmpty());
        EXPECT_TRUE(config->pptHost.isEmpty());
        EXPECT_TRUE(config->pptHosts.isEmpty());
        EXPECT_TRUE(config->dcwHost.isEmpty());
        EXPECT_TRUE(config->dcwDomain.isEmpty());
        EXPECT_TRUE(config->dynamic_ppt_domain_list.isEmpty());
        EXPECT_TRUE(config->service.isEmpty());
        EXPECT_TRUE(config->ignoreProxy);
        EXPECT_FALSE(config->flash2na);
        EXPECT_TRUE(config->zov2flash);
    }

    TempHome m_home;
};

TEST_F(ConfigJsonTest, ReadsEveryKeyAndReversesDynamicDomains)
{
    const CConfigJson* config = load(R"({
        "version": "2.3.4", "app": "lumo", "url": "http://127.0.0.1:8080/start", "ChannelID": "ch1",
        "UpdateHost": "upd.example", "sensorsUrl": "http://sensors", "cookieDomain": ".example",
        "classHost": "class.example", "wop": "wop1", "login": "login.example",
        "ignoreProxy": true, "flash2na": true, "zov2flash": false,
        "ppt_domain_list": {"QINIU": "q.example", "UPYUN": "u.example"},
        "pptHost": "own.example", "pptHosts": ["one.example", "http://127.0.0.1:9"],
        "dcwHost": "dcw.example", "dcwDomain": "board.example",
        "dynamic_ppt_domain_list": {"bz": ["A", "B", "C"], "none": []},
        "service": {"learning": "http://learning", "mvpswitch": "http://switch"}
    })");
    EXPECT_EQ(config->version, "2.3.4");
    EXPECT_EQ(config->app, "lumo");
    EXPECT_EQ(config->url(), "http://127.0.0.1:8080/start");
    EXPECT_EQ(config->ChannelID, "ch1");
    EXPECT_EQ(config->UpdateHost, "upd.example");
    EXPECT_EQ(config->sensorsUrl, "http://sensors");
    EXPECT_EQ(config->cookieDomain, ".example");
    EXPECT_EQ(config->classHost, "class.example");
    EXPECT_EQ(config->wop, "wop1");
    EXPECT_EQ(config->login, "login.example");
    EXPECT_TRUE(config->ignoreProxy);
    EXPECT_TRUE(config->flash2na);
    EXPECT_FALSE(config->zov2flash);
    EXPECT_EQ(config->ppt_domain_list.value("QINIU"), "q.example");
    EXPECT_EQ(config->ppt_domain_list.value("UPYUN"), "u.example");
    EXPECT_EQ(config->pptHost, "own.example");
    EXPECT_EQ(config->pptHosts, (QStringList { "one.example", "http://127.0.0.1:9" }));
    EXPECT_EQ(config->dcwHost, "dcw.example");
    EXPECT_EQ(config->dcwDomain, "board.example");

    // The list comes back in reverse: the file's A, B, C is read as C, B, A.
    EXPECT_EQ(config->dynamicPPTDomainList("bz"), QStringList({ "C", "B", "A" }));
    EXPECT_TRUE(config->dynamicPPTDomainList("none").isEmpty());
    // A name that is not in the file gives the same empty list as one whose list is empty; a
    // caller cannot tell them apart.
    EXPECT_TRUE(config->dynamicPPTDomainList("absent").isEmpty());

    EXPECT_EQ(config->serviceByKey("learning"), "http://learning");
    EXPECT_EQ(config->serviceByKey("mvpswitch"), "http://switch");
    EXPECT_TRUE(config->serviceByKey("mvpclass").isEmpty());
}

TEST_F(ConfigJsonTest, FrameworkStartPageWinsOverTheFileUrl)
{
    const CConfigJson* config = load(R"({"url": "http://file.example/"})");
    // The variable is set after the load and still wins, then stops counting once removed: url()
    // reads the environment on each call and does not keep the answer.
    setenv("LUMO_START_URL", "http://framework.example/start", 1);
    EXPECT_EQ(config->url(), "http://framework.example/start");
    unsetenv("LUMO_START_URL");
    EXPECT_EQ(config->url(), "http://file.example/");
}

TEST_F(ConfigJsonTest, MissingKeysAndOtherTypes)
{
    // Every value here has the wrong type. None is converted, so the number 3 does not become the
    // text "3"; each field is left empty, and the other keys do not suffer.
    const CConfigJson* config = load(R"({"version": 3, "app": true, "url": ["x"], "ppt_domain_list": [1],
        "dynamic_ppt_domain_list": {"bz": "not-a-list"}, "service": {"learning": 7}})");
    EXPECT_TRUE(config->version.isEmpty());
    EXPECT_TRUE(config->app.isEmpty());
    EXPECT_TRUE(config->url().isEmpty());
    EXPECT_TRUE(config->ppt_domain_list.isEmpty());
    EXPECT_TRUE(config->dynamicPPTDomainList("bz").isEmpty());
    EXPECT_TRUE(config->serviceByKey("learning").isEmpty());
    // A readable object without the switches: "ignoreProxy" and "flash2na" false, "zov2flash" true.
    EXPECT_FALSE(config->ignoreProxy);
    EXPECT_FALSE(config->flash2na);
    EXPECT_TRUE(config->zov2flash);
}

TEST_F(ConfigJsonTest, Zov2flashReadsTheBoolOnlyWhenPresent)
{
    // An absent key means true, but a key that is present counts only as a real bool: the text
    // "yes" and the number 1 both give false.
    const struct
    {
        const char* text;
        bool expected;
    } cases[] = {
        { "{}", true },
        { R"({"zov2flash": "yes"})", false },
        { R"({"zov2flash": 1})", false },
        { R"({"zov2flash": true})", true },
        { R"({"zov2flash": false})", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(load(c.text)->zov2flash, c.expected) << c.text;
}

TEST_F(ConfigJsonTest, UnreadableTextKeepsInitialValues)
{
    // The first text sets a version and turns ignoreProxy off, yet the initial values are
    // expected, so nothing is taken from the part before the syntax error. The second is valid
    // JSON, but an array and not an object.
    const char* cases[] = {
        R"({"version": "1.0", "ignoreProxy": false,})", // trailing comma: strict JSON only
        R"(["version", "1.0"])",
        "",
        "not json",
    };
    for (const char* text : cases) {
        // The checks sit in a shared helper, so without this trace a failure would not tell which
        // text caused it.
        SCOPED_TRACE(text);
        expectInitialValues(load(text));
    }
}

TEST_F(ConfigJsonTest, MissingFileLogsAndKeepsInitialValues)
{
    // A fresh log in the temporary home, flushed by its release.
    CLocalLog::PureInstance();
    expectInitialValues(loadFrom(m_home.path() + "/nowhere/config.json"));
    // Releasing the log writes out what it still holds; the files are read only after that.
    CLocalLog::PureInstance();

    QString logged;
    const QDir folder(m_home.logFolder());
    // Reads every text file of the folder, so the test does not depend on how the log names its
    // files.
    for (const QString& name : folder.entryList({ "*.txt" }, QDir::Files)) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        logged += QString::fromUtf8(file.readAll());
    }
    EXPECT_TRUE(logged.contains(" can't find config.json\r\n")) << logged.toStdString();
}

TEST_F(ConfigJsonTest, BundlePathIsNextToTheExecutable)
{
    // The paths are compared as text, so the ".." must stay in the result and not be resolved.
    EXPECT_EQ(CConfigJson::configPath(), QCoreApplication::applicationDirPath() + "/../Resources/config.json");
    CConfigJson::setConfigPathForTest("/tmp/x.json");
    EXPECT_EQ(CConfigJson::configPath(), "/tmp/x.json");
}

} // namespace
