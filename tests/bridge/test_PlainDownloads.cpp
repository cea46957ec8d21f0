/*
 * Checks two downloaders and the zip unpacker for what they leave on disk as much as for their
 * results. The download tests fetch from local servers into a temporary folder, then look at the
 * return code, the target file and leftover "*.downloading" files. The unpack tests write an
 * archive with HomeworkArchive, unpack it and inspect the folder. The certificate file is a
 * setting shared by a downloader's objects, so the policy test sets it first and clears it at its
 * end.
 */
#include "HomeworkArchive.h"
#include "LocalServer.h"
#include "util/RenderUtil.h"
#include "util/curl_http_downloader.h"

#include <Downloader.h>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <QElapsedTimer>

#include <functional>
#include <sys/stat.h>

namespace {

// The marker text keeps a file that cannot be opened apart from an empty one.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Looks in the target's folder for files with the suffix of an unfinished transfer.
QStringList leftovers(const QString& folder)
{
    return QDir(folder).entryList(QStringList { "*.downloading" }, QDir::Files);
}

} // namespace

// The renderer's own downloader against a local server: results, header print, the temporary file, redirects.
TEST(PlainDownloader, ResultsTemporaryFileAndHeaderPrint)
{
    LocalServer server;
    // One header whose value must stay out of the printed output and one that must appear in it,
    // so the test can tell filtering from printing nothing.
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
        // Skips the five characters of "/hop/". /hop/4 leads to 3, 2, 1, 0 and then /file, which
        // makes five redirects; /hop/5 makes six.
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
    // Each call uses a new downloader on the same target, so what one transfer left there is the
    // starting point of the next.
    auto download = [&](const std::string& path, int* progressCalls = nullptr) {
        curl_http_downloader d("name");
        return d.Download(server.baseUrl() + path, target, [progressCalls](double, double, double, double) {
            if (progressCalls)
                ++*progressCalls;
        });
    };

    testing::internal::CaptureStdout();
    // An HTTP error status gives -1, while a failure inside curl, as with too many redirects
    // below, gives curl's own code.
    EXPECT_EQ(download("/missing"), -1);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("404"), std::string::npos) << printed;
    EXPECT_NE(printed.find("visible-header"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("secret-cookie-1"), std::string::npos) << "Set-Cookie values are never printed";
    EXPECT_EQ(readAll(QString::fromStdString(target)), "old bytes") << "the target is replaced only after success";
    EXPECT_TRUE(leftovers(dir.path()).isEmpty()) << "a failed transfer removes its temporary file";

    int progressCalls = 0;
    // Google Test allows one capture of a stream at a time, so each one is fetched before the next
    // begins.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(download("/hop/4", &progressCalls), 0) << "five redirects";
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("GET /hop/4"), std::string::npos)
        << "no verbose trace while \"debug\" is off";
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "no header print for a final 200";
    EXPECT_EQ(readAll(QString::fromStdString(target)), "new bytes");
    EXPECT_GT(progressCalls, 0);

    testing::internal::CaptureStdout();
    // The sixth redirect is one too many, and the target keeps the bytes of the transfer before
    // it.
    EXPECT_EQ(download("/hop/5"), CURLE_TOO_MANY_REDIRECTS);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(readAll(QString::fromStdString(target)), "new bytes");

    testing::internal::CaptureStdout();
    // A 204 without a body is a success, so it replaces the target with an empty file.
    EXPECT_EQ(download("/empty"), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(target)));
    EXPECT_EQ(QFileInfo(QString::fromStdString(target)).size(), 0);

    // Two downloaders to one target within one second take different temporary files.
    curl_http_downloader a("a"), b("b");
    // Failing transfers are enough here, as only the chosen temporary names are compared; both
    // objects stay alive for that.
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
    // The folder lies two levels down, so that "../evil" and "sub/../../evil" both lead to
    // out/evil, still inside the temporary folder, where the test can look for it.
    const std::string folder = dir.filePath("out/inner").toStdString();
    // In the last case 0120777 marks the entry as a symbolic link, and its content is the path it
    // points to.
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
        // The good entry stands before the bad one, so a missing first.txt shows that the names
        // are checked before the first write.
        ASSERT_TRUE(HomeworkArchive::write(zip, { { "first.txt", "1" }, c.bad }));
        EXPECT_EQ(util::UnZipFile(zip, folder), -1);
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("out/inner/first.txt"))) << "nothing written";
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("out/evil")));
        EXPECT_FALSE(QFileInfo::exists("/tmp/abs-evil"));
    }

    QDir(dir.filePath("out")).removeRecursively();
    // 0104777 is a regular file with the set-user-id bit and full rights, 040777 a folder, and
    // 0100444 a file that nobody may write.
    ASSERT_TRUE(HomeworkArchive::write(
        zip, { { "story.html", "<p>hi</p>", 0104777 }, { "pics/", "", 040777 }, { "pics/a.txt", "a", 0100444 } }));
    EXPECT_EQ(util::UnZipFile(zip, folder), 0);
    EXPECT_EQ(readAll(QString::fromStdString(folder + "/story.html")), "<p>hi</p>");
    // The struct keyword is needed because stat is also the name of the function called below.
    struct stat st
    {
    };
    ASSERT_EQ(::stat((folder + "/story.html").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u) << "no set-id, group or other bits";
    ASSERT_EQ(::stat((folder + "/pics").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    ASSERT_EQ(::stat((folder + "/pics/a.txt").c_str(), &st), 0);
    // The owner's part of 0444 is 0400, yet 0600 is expected: write permission for the owner is
    // added.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    // The second run meets the files of the first, including pics/a.txt, whose archived mode had
    // no write permission.
    EXPECT_EQ(util::UnZipFile(zip, folder), 0) << "files of the same name are replaced";

    EXPECT_EQ(util::UnZipFile(zip, ""), -1);
    EXPECT_EQ(util::UnZipFile(dir.filePath("none.zip").toStdString(), folder), -1);
}

// Both downloaders: verified https, plain http only to a loopback host (refused before any connection
// otherwise), no redirect to anything weaker, and no temporary file left by a failed transfer.
TEST(TransferPolicy, HttpsOrLoopbackHttpOnlyNoWeakerRedirectAndNoLeftovers)
{
    LocalServer plain;
    // 4 << 20 is 4,194,304 bytes. The error answers carry this real body, and still neither a
    // target nor a temporary file may remain.
    const std::string big(4 << 20, 'x');
    plain.setReply("GET", "/file", { 200, "plain bytes", {} });
    plain.setReply("GET", "/error", { 500, big, {} });
    plain.setReply("GET", "/missing", { 404, big, {} });
    LocalServer::Reply cut { 200, "", {} };
    cut.closeWithoutAnswer = true;
    plain.setReply("GET", "/cut", cut);
    LocalServer secure(LocalServer::Scheme::Https);
    secure.setReply("GET", "/file", { 200, "secure bytes", {} });
    ASSERT_TRUE(plain.start());
    ASSERT_TRUE(secure.start());
    // Set after both servers have started, as the answer contains the other server's address.
    secure.setReply("GET", "/down", { 302, "", { { "Location", plain.baseUrl() + "/file" } } });
    secure.setReply("GET", "/up", { 302, "", { { "Location", secure.baseUrl() + "/file" } } });
    pelto::Downloader::setCaFile(secure.caCertPath());
    pelto::Downloader::setVerbose(false);
    curl_http_downloader::setCaFile(secure.caCertPath());

    // Puts the two classes, whose download methods have different names, behind one signature so
    // that the same cases run through both. A new downloader is made for each transfer.
    const std::pair<const char*, std::function<int(const std::string&, const std::string&)>> downloaders[] = {
        { "pelto",
            [](const std::string& url, const std::string& path) {
                pelto::Downloader d;
                return d.download(url, path, nullptr);
            } },
        { "renderer",
            [](const std::string& url, const std::string& path) {
                curl_http_downloader d("name");
                return d.Download(url, path, nullptr);
            } },
    };
    const std::string localhost = "http://localhost:" + std::to_string(plain.port());
    // "content" is what the target must hold. refusedAtOnce marks addresses turned down by scheme
    // or host alone, before a connection; the other null cases fail during the transfer.
    const struct
    {
        std::string url;
        const char* content; // null: refused, no file
        bool refusedAtOnce;
    } cases[] = {
        { secure.baseUrl() + "/file", "secure bytes", false },
        { plain.baseUrl() + "/file", "plain bytes", false },
        { localhost + "/file", "plain bytes", false },
        { "http://192.0.2.1/file", nullptr, true }, // an address no test can reach
        { "http://example.invalid/file", nullptr, true },
        { "ftp://127.0.0.1/file", nullptr, true },
        { secure.baseUrl() + "/down", nullptr, false }, // https to plain http
        { plain.baseUrl() + "/error", nullptr, false },
        { plain.baseUrl() + "/missing", nullptr, false },
        { plain.baseUrl() + "/cut", nullptr, false },
    };
    for (const auto& [name, download] : downloaders) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(name) + " " + c.url);
            QTemporaryDir dir;
            const QString target = dir.filePath("t.bin");
            // The plain server is shared by the cases, so its request count is noted before the
            // transfer and compared afterwards.
            const auto plainRequests = plain.requests().size();
            QElapsedTimer timer;
            timer.start();
            testing::internal::CaptureStdout();
            const int result = download(c.url, target.toStdString());
            testing::internal::GetCapturedStdout();
            if (c.content) {
                EXPECT_EQ(result, 0);
                EXPECT_EQ(readAll(target), c.content);
            } else {
                EXPECT_NE(result, 0);
                EXPECT_FALSE(QFileInfo::exists(target));
            }
            if (c.refusedAtOnce) {
                // Both downloaders use the same code for a refused address. The time limit backs
                // it up, since trying an unreachable host would normally take longer than a
                // second.
                EXPECT_EQ(result, CURLE_UNSUPPORTED_PROTOCOL);
                EXPECT_LT(timer.elapsed(), 1000) << "no connection was tried";
            }
            if (c.url == secure.baseUrl() + "/down") {
                EXPECT_EQ(plain.requests().size(), plainRequests) << "the weaker address is never asked";
            }
            EXPECT_TRUE(leftovers(dir.path()).isEmpty());
        }
    }
    // Both settings outlive the test's objects, so they are cleared for the tests that follow in
    // the same process.
    pelto::Downloader::setCaFile("");
    curl_http_downloader::setCaFile("");
}

// Archives beyond the bounds are refused before a byte is written; one whose second entry fails its checksum
// leaves nothing behind.
TEST(UnZip, BoundsAndChecksumFailuresLeaveNothing)
{
    QTemporaryDir dir;
    const std::string zip = dir.filePath("a.zip").toStdString();
    const std::string folder = dir.filePath("out").toStdString();
    // The entries are empty and have distinct names, so it is their number and not their size that
    // gets the archive refused.
    std::vector<HomeworkArchive::Entry> many;
    for (int i = 0; i < 10001; ++i)
        many.push_back({ "f" + std::to_string(i), "" });
    // The fourth field of an entry asks for that many zero bytes, so 600ULL << 20 is 629,145,600;
    // the fifth, when true, spoils the checksum. The 32 MiB case is much smaller and is refused
    // for its packing ratio.
    const struct
    {
        const char* what;
        std::vector<HomeworkArchive::Entry> entries;
    } cases[] = {
        { "600 MiB of zeros", { { "story.html", "s" }, { "zeros.bin", "", 0100644, 600ULL << 20 } } },
        { "32 MiB at 1000 to 1", { { "story.html", "s" }, { "zeros.bin", "", 0100644, 32ULL << 20 } } },
        { "10,001 entries", many },
        { "a wrong checksum", { { "story.html", "s" }, { "sub/b.txt", "bytes", 0100644, 0, true } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(HomeworkArchive::write(zip, c.entries));
        EXPECT_EQ(util::UnZipFile(zip, folder), -1);
        // The folder did not exist before, so not even an empty one may be left after a refusal.
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(folder)));
    }
    // Into a folder that was there: what the unpack made goes, what was there stays.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder + "/sub")));
    QFile keep(QString::fromStdString(folder + "/keep.txt"));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();
    EXPECT_EQ(util::UnZipFile(zip, folder), -1);
    EXPECT_EQ(QDir(QString::fromStdString(folder)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
        (QStringList { "keep.txt", "sub" }));
    EXPECT_TRUE(QDir(QString::fromStdString(folder + "/sub")).isEmpty());

    // A link already in the folder is never written through.
    QTemporaryDir outside;
    QDir(QString::fromStdString(folder)).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    ASSERT_TRUE(QFile::link(outside.path(), QString::fromStdString(folder + "/pics")));
    ASSERT_TRUE(HomeworkArchive::write(zip, { { "story.html", "s" }, { "pics/a.txt", "a" } }));
    EXPECT_EQ(util::UnZipFile(zip, folder), -1);
    EXPECT_TRUE(QDir(outside.path()).isEmpty());
    // story.html comes before the refused entry in the archive and must not be left behind either.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(folder + "/story.html")));
}
