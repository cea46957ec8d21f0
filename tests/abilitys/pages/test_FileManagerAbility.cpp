/*
 * Covers the file ability from the page's side: downLoad, checkFilePath, clearCache and
 * uploadFile, with the folder on disk and the local server's request list as witnesses. A download
 * answers with status 0 when it starts, 1 for progress, and 2 or 3 at its end; an item that is
 * present or refused gets its end alone. The tests read the answers strictly in order, so a
 * missing or extra answer shifts all that follow. Paths are judged below the download folder, and
 * what would leave it is refused before the server is asked.
 */
#include "AbilityFixture.h"
#include "ProcessTestUtil.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

using processtest::md5Hex;
using processtest::readFile;
using processtest::writeFile;

// Files from a local server on 127.0.0.1; every answer of the page's registered function comes back in order.
class FileAbility : public AbilityFixture
{
protected:
    void SetUp() override
    {
        AbilityFixture::SetUp();
        ASSERT_TRUE(files_.start());
    }
    void openRegistered() { open("<script>reg();</script>"); }
    std::string url(const std::string& path) const { return files_.baseUrl() + path; }
    int requestsFor(const std::string& path) const
    {
        // An exact match of the path; a count of 0 is how the tests show that no transfer was
        // tried.
        int n = 0;
        for (const LocalServer::Request& r : files_.requests())
            n += r.path == path;
        return n;
    }
    // One "downLoad" item's answer as (status, percent, error, msg, path below the folder).
    static QJsonObject reply(int status, int percent, const std::string& url, const QString& path, int error = 0)
    {
        // msg is the error as text, or empty for 0: -4 gives "-4". The tests meet -1 for a refused
        // target, -3 for a folder where a digest was asked, -4 for a wrong digest after the
        // transfer, and the HTTP status such as 404.
        return QJsonObject { { "method", "downLoad" }, { "error", error },
            { "msg", error ? QString::number(error) : QString() },
            { "data",
                QJsonObject { { "url", QString::fromStdString(url) }, { "path", path }, { "percent", percent },
                    { "status", status } } } };
    }
    // The next answer that is no progress report.
    QJsonObject end()
    {
        // A time-out gives an empty object whose status reads as 0, so the loop ends there too. A
        // start report also has status 0, so it must be read with next before end is called.
        QJsonObject answer = next();
        while (answer["data"].toObject()["status"].toInt() == 1)
            answer = next();
        return answer;
    }
    void downLoad(const std::string& items) { js("call('downLoad', { data: [" + items + "] });"); }
    std::string item(const std::string& path, const std::string& localPath = "", const std::string& md5 = "")
    {
        // A JavaScript object literal, not JSON; call turns it into text in the page.
        return "{ url: '" + url(path) + "', localPath: '" + localPath + "', md5: '" + md5 + "' }";
    }

    LocalServer files_;
};

TEST_F(FileAbility, PresentItemsEndAtOnceNewOnesStartThenReportProgressAndTheirEnd)
{
    // Large enough that at least one progress report comes before the end.
    const QByteArray big(256 * 1024, 'b');
    files_.setReply("GET", "/f/new.bin", { 200, big.toStdString(), {} });
    ASSERT_TRUE(writeFile(downloads() + "/have.bin", "have"));
    openRegistered();
    // The 5 is no object and is passed over without an answer; the items on both sides of it are
    // still handled.
    downLoad(item("/f/have.bin", "", md5Hex("have").toStdString()) + ", 5, " + item("/f/new.bin"));
    // The file is there and its digest matches, so it ends at once with no start report and, as
    // checked below, no request.
    EXPECT_EQ(next(), reply(2, 100, url("/f/have.bin"), downloads() + "/have.bin"));
    EXPECT_EQ(next(), reply(0, 0, url("/f/new.bin"), downloads() + "/new.bin"));
    QJsonObject answer = next();
    ASSERT_EQ(answer["data"].toObject()["status"].toInt(), 1) << "progress before the end";
    int last = 0;
    while (answer["data"].toObject()["status"].toInt() == 1) {
        const int percent = answer["data"].toObject()["percent"].toInt();
        EXPECT_GT(percent, 0);
        // Percentages may repeat but never fall.
        EXPECT_GE(percent, last);
        last = percent;
        answer = next();
    }
    // The loop left the first report that was no progress here, so it must be the end.
    EXPECT_EQ(answer, reply(2, 100, url("/f/new.bin"), downloads() + "/new.bin"));
    EXPECT_EQ(readFile(downloads() + "/new.bin"), big);
    EXPECT_EQ(requestsFor("/f/have.bin"), 0);
    EXPECT_TRUE(waitFor([&] { return events("downlaodFile_success", "") == 1; }));
}

TEST_F(FileAbility, TargetsStayStrictlyInsideTheDownloadFolder)
{
    // Every path would be served, so a refused item that got as far as the server would show in
    // the request count.
    files_.setReply("GET", "*", { 200, "bytes", {} });
    openRegistered();
    // A localPath ending in a slash is a folder and takes the name from the URL; without the slash
    // it is the file's own path. Dots are resolved before the check, so "x/../c.mp4" stays inside
    // as "c.mp4" while "a/../../x" ends up outside.
    const struct
    {
        std::string path, localPath, expected; // expected below the folder; empty: refused, answered as failed
    } cases[] = {
        { "/v/a.mp4", "video/", "video/a.mp4" }, { "/v/a.mp4", "", "a.mp4" },
        { "/v/b.mp4", "clips/b2.mp4", "clips/b2.mp4" }, { "/v/c.mp4", "x/../c.mp4", "c.mp4" },
        { "/v/d.mp4", "../x", "" }, { "/v/e.mp4", "a/../../x", "" }, { "/v/f.mp4", "../made/", "" },
        { "/v/..", "", "" }, // would be the folder's parent
        { "/v/", "", "" }, // would be the folder itself
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + " " + c.localPath);
        downLoad(item(c.path, c.localPath));
        if (c.expected.empty()) {
            // A refusal is a single answer without a start report, so next is used here and not
            // end.
            const QJsonObject answer = next();
            EXPECT_EQ(answer["data"].toObject()["status"].toInt(), 3);
            EXPECT_EQ(answer["error"].toInt(), -1);
            continue;
        }
        const QString target = downloads() + "/" + QString::fromStdString(c.expected);
        EXPECT_EQ(next(), reply(0, 0, url(c.path), target));
        EXPECT_EQ(end(), reply(2, 100, url(c.path), target));
        EXPECT_EQ(readFile(target), "bytes");
    }
    for (const char* refused : { "/v/d.mp4", "/v/e.mp4", "/v/f.mp4", "/v/..", "/v/" })
        EXPECT_EQ(requestsFor(refused), 0) << refused;
    // The item with "../made/" must not even leave an empty folder beside the download folder.
    EXPECT_EQ(QDir(partition()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList({ "download" }));
}

TEST_F(FileAbility, DigestsFoldersFailuresAndAUrlAlreadyInFlight)
{
    files_.setReply("GET", "/f/a.bin", { 200, "fresh", {} });
    LocalServer::Reply slow { 200, "slow", {} };
    // Keeps the transfer running long enough for the second request to arrive while the first is
    // in flight.
    slow.delayMs = 500;
    files_.setReply("GET", "/f/slow.bin", slow);
    ASSERT_TRUE(writeFile(downloads() + "/a.bin", "fresh"));
    ASSERT_TRUE(writeFile(downloads() + "/dir/inner", "kept"));
    openRegistered();

    // The digest is compared as given: upper case never matches, so the file comes again and then fails it too.
    downLoad(item("/f/a.bin", "", md5Hex("fresh").toUpper().toStdString()));
    EXPECT_EQ(next(), reply(0, 0, url("/f/a.bin"), downloads() + "/a.bin"));
    EXPECT_EQ(end(), reply(3, 0, url("/f/a.bin"), downloads() + "/a.bin", -4));
    EXPECT_EQ(requestsFor("/f/a.bin"), 1);
    // The copy that was there before is gone as well: the new transfer took its place and then
    // failed the digest.
    EXPECT_FALSE(QFileInfo::exists(downloads() + "/a.bin"));

    // A folder in the target's place: accepted without a digest, never deleted for one.
    downLoad(item("/f/dir", "dir"));
    EXPECT_EQ(next(), reply(2, 100, url("/f/dir"), downloads() + "/dir"));
    downLoad(item("/f/dir", "dir", "0123456789abcdef0123456789abcdef"));
    // Fails at once with -3 and without a start report, since nothing is fetched over a folder.
    EXPECT_EQ(next(), reply(3, 0, url("/f/dir"), downloads() + "/dir", -3));
    EXPECT_EQ(readFile(downloads() + "/dir/inner"), "kept");
    EXPECT_EQ(requestsFor("/f/dir"), 0);

    files_.setReply("GET", "/f/missing.bin", { 404, "no such file", {} });
    downLoad(item("/f/missing.bin"));
    EXPECT_EQ(next(), reply(0, 0, url("/f/missing.bin"), downloads() + "/missing.bin"));
    // The HTTP status itself becomes the error, and the body of the 404 is not kept as the file.
    EXPECT_EQ(end(), reply(3, 0, url("/f/missing.bin"), downloads() + "/missing.bin", 404));
    EXPECT_FALSE(QFileInfo::exists(downloads() + "/missing.bin"));
    EXPECT_TRUE(waitFor([&] { return events("downloadFile_error", "404") == 1; }));

    // Two requests for one URL in flight: one transfer, and each request gets its own end.
    downLoad(item("/f/slow.bin"));
    downLoad(item("/f/slow.bin"));
    const QJsonObject started = reply(0, 0, url("/f/slow.bin"), downloads() + "/slow.bin");
    const QJsonObject ended = reply(2, 100, url("/f/slow.bin"), downloads() + "/slow.bin");
    // Both starts come before either end, which shows that the second request joined the running
    // transfer.
    EXPECT_EQ(next(), started);
    EXPECT_EQ(next(), started);
    EXPECT_EQ(end(), ended);
    EXPECT_EQ(end(), ended);
    EXPECT_EQ(requestsFor("/f/slow.bin"), 1);
    EXPECT_EQ(readFile(downloads() + "/slow.bin"), "slow");
}

TEST_F(FileAbility, CheckAndClearStayBelowTheFolderAndUploadAnswersNothing)
{
    ASSERT_TRUE(writeFile(downloads() + "/d/x", "x"));
    ASSERT_TRUE(writeFile(downloads() + "/f", "f"));
    openRegistered();
    // A trailing slash asks for a folder, so "f/" is false although the file f exists. "../" is an
    // existing folder but lies outside, so it is false too, and "d/../f" is true because it
    // resolves to a path inside.
    const struct
    {
        const char* path;
        bool result;
    } checks[] = { { "d/", true }, { "d", true }, { "f", true }, { "f/", false }, { "missing", false },
        { "d/../f", true }, { "../", false } };
    for (const auto& c : checks) {
        SCOPED_TRACE(c.path);
        // uploadFile goes first each time; if it answered, its answer would be read in place of
        // the check's.
        js(std::string("call('uploadFile', { path: 'f' }); call('checkFilePath', { path: '") + c.path + "' });");
        // The answer repeats the path as the page wrote it, dots included, behind the download
        // folder.
        EXPECT_EQ(next(),
            (QJsonObject { { "method", "checkFilePath" },
                { "data", QJsonObject { { "result", c.result }, { "path", downloads() + "/" + c.path } } } }));
    }

    const auto cleared = [&](const QString& path, const char* error) {
        return QJsonObject { { "method", "clearCache" },
            { "data", QJsonObject { { "path", downloads() + "/" + path }, { "error", error } } } };
    };
    js("call('clearCache', 'no json'); call('clearCache', { path: '../' });");
    // The first answer belongs to the second call, so the invalid text was only logged. A path
    // outside is answered like one that does not exist.
    EXPECT_EQ(next(), cleared("../", "file does not exist!"));
    EXPECT_TRUE(QFileInfo::exists(downloads() + "/f"));
    EXPECT_TRUE(waitFor([&] { return logCount("CleanUpCache : invalid json. | no json") == 1; }));
    js("call('clearCache', { path: 'missing' });");
    EXPECT_EQ(next(), cleared("missing", "file does not exist!"));
    js("call('clearCache', { path: 'f' });");
    EXPECT_EQ(next(), cleared("f", ""));
    EXPECT_FALSE(QFileInfo::exists(downloads() + "/f"));
    // An empty path stands for the download folder itself: it goes with all its contents, and the
    // partition around it stays.
    js("call('clearCache', { path: '' });");
    EXPECT_EQ(next(), cleared("", ""));
    EXPECT_FALSE(QFileInfo::exists(downloads()));
    EXPECT_TRUE(QFileInfo::exists(partition()));
}

// A link planted in the folder: nothing is written, reported or deleted outside through it, and a wrong digest
// after the transfer fails the item and leaves no file.
TEST_F(FileAbility, LinksInTheFolderAreNeverFollowedAndAWrongDigestLeavesNoFile)
{
    files_.setReply("GET", "*", { 200, "bytes", {} });
    QTemporaryDir outside;
    const QString victim = outside.filePath("victim/v.bin");
    ASSERT_TRUE(writeFile(victim, "secret"));
    ASSERT_TRUE(QDir().mkpath(downloads()));
    // One link to a folder and one to a file, so both a link on the way and a link as the last
    // part are tried.
    ASSERT_TRUE(QFile::link(outside.path(), downloads() + "/planted"));
    ASSERT_TRUE(QFile::link(victim, downloads() + "/link.bin"));
    openRegistered();
    const auto cleared = [&](const QString& path, const char* error) {
        return QJsonObject { { "method", "clearCache" },
            { "data", QJsonObject { { "path", downloads() + "/" + path }, { "error", error } } } };
    };
    const auto checked = [&](const QString& path) {
        return QJsonObject { { "method", "checkFilePath" },
            { "data", QJsonObject { { "result", false }, { "path", downloads() + "/" + path } } } };
    };
    // The files behind the links do exist; the answers still say they do not, so the page learns
    // nothing about what lies outside.
    for (const char* path : { "planted/victim/v.bin", "planted/victim/", "link.bin" }) {
        SCOPED_TRACE(path);
        js(std::string("call('checkFilePath', { path: '") + path + "' });");
        EXPECT_EQ(next(), checked(path));
        js(std::string("call('clearCache', { path: '") + path + "' });");
        EXPECT_EQ(next(), cleared(path, "file does not exist!"));
    }
    js("call('clearCache', { path: 'planted/victim' });");
    EXPECT_EQ(next(), cleared("planted/victim", "file does not exist!"));
    // The links are met in three ways: below one in a deeper folder, directly in the linked
    // folder, and as the target itself.
    const struct
    {
        const char* localPath;
        QString path;
    } refused[] = { { "planted/victim/", downloads() + "/planted/victim/n.bin" },
        { "planted/n.bin", downloads() + "/planted/n.bin" }, { "link.bin", downloads() + "/link.bin" } };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.localPath);
        downLoad(item("/f/n.bin", r.localPath));
        EXPECT_EQ(next(), reply(3, 0, url("/f/n.bin"), r.path, -1)) << "refused, and told so";
    }
    // Read after the clearing and the downloads, so it covers deleting as well as overwriting.
    EXPECT_EQ(readFile(victim), "secret");

    downLoad(item("/f/w.bin", "", "0123456789abcdef0123456789abcdef"));
    EXPECT_EQ(next(), reply(0, 0, url("/f/w.bin"), downloads() + "/w.bin"));
    // The target is an ordinary path here, so the item starts, and it is the digest that fails it
    // afterwards.
    EXPECT_EQ(end(), reply(3, 0, url("/f/w.bin"), downloads() + "/w.bin", -4));
    EXPECT_FALSE(QFileInfo::exists(downloads() + "/w.bin"));

    // Clearing the whole folder removes the links themselves, never what they lead to.
    js("call('clearCache', { path: '' });");
    EXPECT_EQ(next(), cleared("", ""));
    EXPECT_FALSE(QFileInfo::exists(downloads()));
    EXPECT_EQ(readFile(victim), "secret");
    // The server would have answered any path, so the three items were refused before a request
    // was made.
    EXPECT_EQ(requestsFor("/f/n.bin"), 0);
}

TEST_F(FileAbility, AFreshOrClearedFolderTakesTheFirstDownloadIntoItsRoot)
{
    files_.setReply("GET", "*", { 200, "root bytes", {} });
    // Not even the partition exists yet, so the first download has to create the folders above its
    // file.
    ASSERT_FALSE(QFileInfo::exists(partition()));
    openRegistered();
    // The second round begins without the download folder, because the first one ends by clearing
    // it.
    for (const char* round : { "fresh home", "after clearing the cache" }) {
        SCOPED_TRACE(round);
        downLoad(item("/r/root1.txt"));
        EXPECT_EQ(next(), reply(0, 0, url("/r/root1.txt"), downloads() + "/root1.txt"));
        EXPECT_EQ(end(), reply(2, 100, url("/r/root1.txt"), downloads() + "/root1.txt"));
        EXPECT_EQ(readFile(downloads() + "/root1.txt"), "root bytes");
        // In QFile's permission flags 0x0070 is the group and 0x0007 everyone else, so neither may
        // have a single bit set.
        EXPECT_EQ(QFileInfo(downloads()).permissions() & 0x0077, 0) << "owner-only";
        js("call('clearCache', { path: '' });");
        EXPECT_EQ(next()["method"].toString(), "clearCache");
        ASSERT_FALSE(QFileInfo::exists(downloads()));
    }
    // One request per round: the cleared file is fetched anew.
    EXPECT_EQ(requestsFor("/r/root1.txt"), 2);
}

TEST_F(FileAbility, TwoItemsOfOneAddressAreEachToldWhatIsTrueOfTheirFile)
{
    LocalServer::Reply slow { 200, "twice", {} };
    // The delay lets the second item join the first one's transfer.
    slow.delayMs = 500;
    files_.setReply("GET", "*", slow);
    ASSERT_TRUE(QDir().mkpath(downloads()));
    openRegistered();
    const QString target = downloads() + "/t.bin";
    // One URL and one target, but only the first item asks for a digest, and a wrong one. The
    // failure must not remove the file that the second item is about to be told is finished.
    downLoad(item("/t.bin", "", "0123456789abcdef0123456789abcdef") + ", " + item("/t.bin"));
    EXPECT_EQ(next(), reply(0, 0, url("/t.bin"), target));
    EXPECT_EQ(next(), reply(0, 0, url("/t.bin"), target));
    // The ends come in the order of the items, the failure first.
    EXPECT_EQ(end(), reply(3, 0, url("/t.bin"), target, -4));
    EXPECT_EQ(end(), reply(2, 100, url("/t.bin"), target));
    EXPECT_EQ(readFile(target), "twice") << "the item told it is finished finds its file";
    EXPECT_EQ(requestsFor("/t.bin"), 1);
}

TEST_F(FileAbility, AFolderTheUserMovedByALinkIsFollowedLikeEveryCacheFolderAndSaidOnce)
{
    files_.setReply("GET", "*", { 200, "moved", {} });
    QTemporaryDir disk;
    ASSERT_TRUE(QDir().mkpath(partition()));
    // The download folder itself is the link here. It is followed, unlike a link inside the
    // folder, which is refused.
    ASSERT_TRUE(QFile::link(disk.path(), downloads()));
    openRegistered();
    // Two downloads, so that the log line about the link could appear twice if it were written for
    // each.
    for (const char* name : { "a.bin", "b.bin" }) {
        const std::string path = std::string("/m/") + name;
        downLoad(item(path, "sub/"));
        // The page is told the path through the link, not the place on the other disk where the
        // bytes are read back below.
        EXPECT_EQ(next(), reply(0, 0, url(path), downloads() + "/sub/" + name));
        EXPECT_EQ(end(), reply(2, 100, url(path), downloads() + "/sub/" + name));
        EXPECT_EQ(readFile(disk.filePath(QString("sub/") + name)), "moved");
    }
    EXPECT_TRUE(waitFor([&] { return logCount("cache folder " + downloads() + " is a link to ") == 1; }));
}
