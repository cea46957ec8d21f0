#include "HomeworkArchive.h"
#include "LocalServer.h"
#include "util/RenderUtil.h"
#include "util/curl_http_downloader.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QStringList leftovers(const QString& folder)
{
    return QDir(folder).entryList(QStringList { "*.downloading" }, QDir::Files);
}

} // namespace

// The renderer's own downloader against a local server: results, header print, the temporary file, redirects.
TEST(PlainDownloader, ResultsTemporaryFileAndHeaderPrint)
{
    LocalServer server;
    server.setReply("GET", "/missing",
        { 404, "no", { { "Set-Cookie", "session=secret-cookie-1" }, { "X-Trace", "visible-header" } } });
    server.setReply("GET", "/empty", { 204, "", {} });
    server.setReply("GET", "/file", { 200, "new bytes", {} });
    server.setHandler("GET", "*", [&](const LocalServer::Request& r) {
        LocalServer::Reply reply;
        if (r.path.rfind("/hop/", 0) != 0) {
            reply.status = 404;
            return reply;
        }
        const int left = std::stoi(r.path.substr(5));
        reply.status = 302;
        reply.headers["Location"] = left == 0 ? "/file" : "/hop/" + std::to_string(left - 1);
        return reply;
    });
    ASSERT_TRUE(server.start());
    QTemporaryDir dir;
    const std::string target = dir.filePath("t.bin").toStdString();
    {
        QFile old(QString::fromStdString(target));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old bytes");
    }
    auto download = [&](const std::string& path, int* progressCalls = nullptr) {
        curl_http_downloader d("name");
        return d.Download(server.baseUrl() + path, target, [progressCalls](double, double, double, double) {
            if (progressCalls)
                ++*progressCalls;
        });
    };

    testing::internal::CaptureStdout();
    EXPECT_EQ(download("/missing"), -1);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("404"), std::string::npos) << printed;
    EXPECT_NE(printed.find("visible-header"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("secret-cookie-1"), std::string::npos) << "Set-Cookie values are never printed";
    EXPECT_EQ(readAll(QString::fromStdString(target)), "old bytes") << "the target is replaced only after success";
    EXPECT_EQ(leftovers(dir.path()).size(), 1) << "a failed transfer leaves its temporary file";

    int progressCalls = 0;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(download("/hop/4", &progressCalls), 0) << "five redirects";
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("GET /hop/4"), std::string::npos)
        << "no verbose trace while \"debug\" is off";
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "no header print for a final 200";
    EXPECT_EQ(readAll(QString::fromStdString(target)), "new bytes");
    EXPECT_GT(progressCalls, 0);

    testing::internal::CaptureStdout();
    EXPECT_EQ(download("/hop/5"), CURLE_TOO_MANY_REDIRECTS);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(readAll(QString::fromStdString(target)), "new bytes");

    testing::internal::CaptureStdout();
    EXPECT_EQ(download("/empty"), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(target)));
    EXPECT_EQ(QFileInfo(QString::fromStdString(target)).size(), 0);

    // Two downloaders to one target within one second take different temporary files.
    curl_http_downloader a("a"), b("b");
    testing::internal::CaptureStdout();
    a.Download(server.baseUrl() + "/missing", target, nullptr);
    b.Download(server.baseUrl() + "/missing", target, nullptr);
    testing::internal::GetCapturedStdout();
    EXPECT_NE(a.temporaryPath(), b.temporaryPath());
}

// Archives that name places outside the folder or hold links are refused before anything is written; only the
// owner's permission bits are kept.
TEST(UnZip, RefusesNamesOutsideTheFolderAndLinksAndKeepsOwnerBits)
{
    QTemporaryDir dir;
    const std::string zip = dir.filePath("a.zip").toStdString();
    const std::string folder = dir.filePath("out/inner").toStdString();
    const struct
    {
        const char* what;
        HomeworkArchive::Entry bad;
    } cases[] = {
        { "parent part", { "../evil", "x" } },
        { "nested parent part", { "sub/../../evil", "x" } },
        { "absolute", { "/tmp/abs-evil", "x" } },
        { "link", { "link", "/etc/passwd", 0120777 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(dir.filePath("out")).removeRecursively();
        ASSERT_TRUE(HomeworkArchive::write(zip, { { "first.txt", "1" }, c.bad }));
        EXPECT_EQ(util::UnZipFile(zip, folder), -1);
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("out/inner/first.txt"))) << "nothing written";
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("out/evil")));
        EXPECT_FALSE(QFileInfo::exists("/tmp/abs-evil"));
    }

    QDir(dir.filePath("out")).removeRecursively();
    ASSERT_TRUE(HomeworkArchive::write(
        zip, { { "story.html", "<p>hi</p>", 0104777 }, { "pics/", "", 040777 }, { "pics/a.txt", "a", 0100444 } }));
    EXPECT_EQ(util::UnZipFile(zip, folder), 0);
    EXPECT_EQ(readAll(QString::fromStdString(folder + "/story.html")), "<p>hi</p>");
    struct stat st
    {
    };
    ASSERT_EQ(::stat((folder + "/story.html").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u) << "no set-id, group or other bits";
    ASSERT_EQ(::stat((folder + "/pics").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    ASSERT_EQ(::stat((folder + "/pics/a.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(util::UnZipFile(zip, folder), 0) << "files of the same name are replaced";

    EXPECT_EQ(util::UnZipFile(zip, ""), -1);
    EXPECT_EQ(util::UnZipFile(dir.filePath("none.zip").toStdString(), folder), -1);
}
