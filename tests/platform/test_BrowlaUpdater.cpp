#include "UpdaterTestSupport.h"

#include <QFileInfo>

#include <sys/stat.h>
#include <thread>

namespace {

class BrowlaUpdater : public ::testing::Test, public UpdaterServerFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(started);
        Browla_UpdateInit(&callback);
    }
    void TearDown() override { Browla_UpdateRelease(); }

    // Offers version 1.2.0 with the given package body and announced size and digest.
    void offer(
        const std::string& body, long long size, const std::string& digest, const std::string& url = "/update/package")
    {
        serveManifest(manifestJson("1.2.0", "promot", url, size, digest));
        servePackage(body);
        Browla_UpdateCheckNewVersion(false);
        ASSERT_EQ(callback.waitFor("newVersion").detail, "1.2.0|新版本|promot");
    }

    RecordingUpdateCallBack callback;
};

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST_F(BrowlaUpdater, OfferDownloadAndInstallStageThePackage)
{
    const std::string package(300 * 1024, 'p');
    offer(package, static_cast<long long>(package.size()), sha256Hex(package));
    const auto requests = server.requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.front().path, "/update/manifest");
    EXPECT_EQ(requests.front().params.find("version")->second, "1.0.0");
    EXPECT_EQ(requests.front().params.find("channel")->second, "linux");

    Browla_UpdateDownloadStart();
    EXPECT_EQ(callback.waitFor("result").detail, "SUCCESS|");
    bool sawEnd = false;
    for (const UpdaterEvent& e : callback.events())
        sawEnd |= e.kind == "progress"
            && e.detail == std::to_string(package.size()) + "|" + std::to_string(package.size());
    EXPECT_TRUE(sawEnd) << "the last progress report covers the whole package";
    const QString downloaded = downloadFolder() + "/package";
    EXPECT_EQ(readAll(downloaded).size(), static_cast<int>(package.size()));

    Browla_UpdateInstall();
    EXPECT_EQ(callback.waitFor("exit").detail, "0|0");
    EXPECT_FALSE(QFileInfo::exists(downloaded));
    const QString staged = stagedFolder() + "/package";
    EXPECT_EQ(readAll(staged).toStdString(), package);
    EXPECT_FALSE(QFileInfo(staged).permission(QFile::ExeOwner)) << "a staged package is never executable";
    const QJsonObject marker = QJsonDocument::fromJson(readAll(stagedFolder() + "/staged.json")).object();
    EXPECT_EQ(marker.value("version").toString(), "1.2.0");
    EXPECT_EQ(marker.value("sha256").toString().toStdString(), sha256Hex(package));
    EXPECT_EQ(marker.value("size").toDouble(), static_cast<double>(package.size()));
}

TEST_F(BrowlaUpdater, SameOrOlderVersionIsTheLatest)
{
    for (const char* version : { "1.0.0", "0.9.12", "1" }) {
        serveManifest(manifestJson(version, "promot", "/update/package", 10, sha256Hex("x"), "已是最新"));
        Browla_UpdateCheckNewVersion(true);
        EXPECT_EQ(callback.waitFor("latest").detail, "1|1.0.0|已是最新") << version;
    }
    Browla_UpdateDownloadStart();
    EXPECT_EQ(callback.waitFor("result").detail, "IGNORE|no new version offered");
}

TEST_F(BrowlaUpdater, BadManifestsAreErrors)
{
    const struct
    {
        int status;
        std::string body;
        const char* expected; // part of the error text
    } cases[] = {
        { 500, "", "HTTP status 500" },
        { 200, "not json", "not a JSON object" },
        { 200, manifestJson("1.2.0", "promot", "/update/package", 10, "abc"), "SHA-256" },
        { 200, manifestJson("1.2.0", "promot", "/update/package", 0, sha256Hex("x")), "size" },
        { 200, manifestJson("1.2.0", "promot", "http://10.0.0.1/update/package", 1, sha256Hex("x")), "not https" },
        { 200, manifestJson("1.2.0", "promot", "ftp://127.0.0.1/update/package", 1, sha256Hex("x")), "not https" },
        { 200, std::string(70 * 1024, ' ') + "{}", "too large" },
    };
    for (const auto& c : cases) {
        server.setReply("GET", "/update/manifest", { c.status, c.body, {}, 0, false });
        Browla_UpdateCheckNewVersion(false);
        const UpdaterEvent e = callback.waitFor("error");
        EXPECT_NE(e.detail.find(c.expected), std::string::npos) << c.expected << ": " << e.detail;
    }
    for (const UpdaterEvent& e : callback.events())
        EXPECT_NE(e.kind, "newVersion");
}

TEST_F(BrowlaUpdater, MissingHostAndUntrustedServerAreErrors)
{
    writeConfig("");
    Browla_UpdateCheckNewVersion(false);
    EXPECT_EQ(callback.waitFor("error").detail, "no update host configured");

    writeConfig(server.baseUrl());
    env.unset("LUMO_UPDATE_CA_FILE");
    serveManifest(manifestJson("1.2.0", "promot", "/update/package", 1, sha256Hex("x")));
    Browla_UpdateCheckNewVersion(false);
    EXPECT_NE(callback.waitFor("error").detail.find("update check failed"), std::string::npos);
    EXPECT_TRUE(server.requests().empty()) << "no request reaches a server whose certificate is not trusted";
}

TEST_F(BrowlaUpdater, PlainHttpOnlyOnLoopback)
{
    LocalServer plain(LocalServer::Scheme::Http);
    ASSERT_TRUE(plain.start());
    plain.setReply("GET", "/update/manifest",
        { 200, manifestJson("1.2.0", "force", "/update/package", 3, sha256Hex("abc")), {}, 0, false });
    plain.setReply("GET", "/update/package", { 200, "abc", {}, 0, false });
    for (const std::string& host : { plain.baseUrl(), "http://localhost:" + std::to_string(plain.port()) }) {
        writeConfig(host);
        Browla_UpdateCheckNewVersion(false);
        ASSERT_EQ(callback.waitFor("newVersion").detail, "1.2.0|新版本|force") << host;
        Browla_UpdateDownloadStart();
        EXPECT_EQ(callback.waitFor("result").detail, "SUCCESS|") << host;
    }
}

TEST_F(BrowlaUpdater, WrongDigestOrSizeFailsAndStagesNothing)
{
    const std::string package(4096, 'q');
    const struct
    {
        std::string body;
        long long size;
        std::string digest;
        const char* error;
    } cases[] = {
        { package, 4096, sha256Hex("something else"), "FAILED|package digest does not match" },
        { package, 4000, sha256Hex(package), "FAILED|package larger than announced" },
        { package, 5000, sha256Hex(package), "FAILED|package size 4096 instead of 5000" },
    };
    for (const auto& c : cases) {
        offer(c.body, c.size, c.digest);
        Browla_UpdateDownloadStart();
        EXPECT_EQ(callback.waitFor("result").detail, c.error);
        EXPECT_FALSE(QFileInfo::exists(downloadFolder() + "/package"));
        Browla_UpdateInstall();
        EXPECT_EQ(callback.waitFor("error").detail, "no checked package to install");
    }
    EXPECT_FALSE(QFileInfo::exists(stagedFolder() + "/package"));
    EXPECT_FALSE(QFileInfo::exists(stagedFolder() + "/staged.json"));
}

TEST_F(BrowlaUpdater, PackageChangedAfterDownloadIsNotStaged)
{
    const std::string package(2048, 'r');
    offer(package, 2048, sha256Hex(package));
    Browla_UpdateDownloadStart();
    ASSERT_EQ(callback.waitFor("result").detail, "SUCCESS|");
    QFile f(downloadFolder() + "/package");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray(2048, 'X'));
    f.close();
    Browla_UpdateInstall();
    EXPECT_EQ(callback.waitFor("error").detail, "downloaded package no longer matches its digest");
    EXPECT_FALSE(QFileInfo::exists(stagedFolder() + "/staged.json"));
}

TEST_F(BrowlaUpdater, ExitCancelsARunningDownload)
{
    const std::string package(1024, 's');
    serveManifest(manifestJson("1.2.0", "background", "/update/package", 1024, sha256Hex(package)));
    servePackage(package, 5000);
    Browla_UpdateCheckNewVersion(false);
    ASSERT_EQ(callback.waitFor("newVersion").detail, "1.2.0|新版本|background");
    Browla_UpdateDownloadStart();
    Browla_UpdateDownloadStart();
    EXPECT_EQ(callback.waitFor("result").detail, "IGNORE|download already running");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto begin = std::chrono::steady_clock::now();
    Browla_UpdateExit();
    EXPECT_EQ(callback.waitFor("result", 3000).detail, "CANCEL|canceled");
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(3));
    EXPECT_FALSE(QFileInfo::exists(downloadFolder() + "/package"));
}

TEST_F(BrowlaUpdater, NothingArrivesAfterRelease)
{
    serveManifest(manifestJson("1.2.0", "promot", "/update/package", 1, sha256Hex("x")));
    Browla_UpdateCheckNewVersion(false);
    Browla_UpdateRelease();
    const size_t seen = callback.events().size();
    Browla_UpdateCheckNewVersion(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Browla_UpdateRelease();
    EXPECT_EQ(callback.events().size(), seen);
}
