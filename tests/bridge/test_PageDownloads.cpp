/*
 * Runs page scripts in a helper process and checks its download calls from three sides: what the
 * page is told, what lies on disk and which requests a local HTTPS server saw. A test sets
 * replies, calls open() to start server and helper and to wait for the page, then sends code with
 * js() and reads what the page reports, or does both with ask(). Reports are read one by one in
 * the order they arrive, so a test has to take those it caused before asking again. Homework
 * builds on PageDownloads with a second server, so that both hosts can be put in the configuration
 * before the helper starts. Limits passed by environment must likewise be set before open().
 */
#include "BridgeFixture.h"
#include "HomeworkArchive.h"
#include "ProcessTestUtil.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

// Sent once the page's own script has run; open() waits for it, so no test code is executed before
// the page exists.
const char kReady[] = "<script>NaBridge.LumoVx.CallLumoNative('openUrl', 'ready');</script>";
// r() turns its argument into JSON, so a string arrives with its quotes: r('failed') is read as
// "\"failed\"" where a test compares the raw report, and as "failed" after json().
const char kReport[] = "function r(x) { NaBridge.LumoVx.CallLumoNative('openUrl', JSON.stringify(x)); }";

// The brackets let a bare number or string be parsed as an array element: 5 becomes [5]. Empty or
// malformed text yields an undefined value, which equals none of the expected strings, numbers,
// arrays or objects.
QJsonValue json(const QString& text)
{
    return QJsonDocument::fromJson(("[" + text + "]").toUtf8()).array().at(0);
}

using processtest::md5Hex;
using processtest::readFile;
using processtest::writeFile;

// Builds the archive in a temporary folder and hands back its bytes; the folder goes when the
// function returns, so nothing but the bytes outlives the call.
QByteArray archive(const std::vector<HomeworkArchive::Entry>& entries)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("a.zip").toStdString();
    EXPECT_TRUE(HomeworkArchive::write(path, entries));
    return readFile(QString::fromStdString(path));
}

// Compares the whole path, so "/m/" does not count "/m/one.bin". The comparison adds 0 or 1, and
// requests of any method count.
int requestsFor(const LocalServer& server, const std::string& path)
{
    int n = 0;
    for (const LocalServer::Request& r : server.requests())
        n += r.path == path;
    return n;
}

} // namespace

// The real helper on a trusted page; the files come from a local HTTPS server whose test CA reaches the helper
// through --lumo-ca-file.
class PageDownloads : public BridgeFixture
{
protected:
    // The server starts first because its certificate file goes into the helper's arguments. An
    // ASSERT that fails in here leaves open() only; the calling test goes on to its next line.
    void open()
    {
        ASSERT_TRUE(files_.start());
        ASSERT_TRUE(startHelper(nullptr, { "--lumo-ca-file=" + caFile() }));
        page_ = trustedPage("/p", kReady);
        channel_->createBrowser(1, page_);
        ASSERT_EQ(report(), "ready");
    }
    // Virtual so that open() and its variants can hand the helper one file, however many servers a
    // fixture has.
    virtual QString caFile() { return QString::fromStdString(files_.caCertPath()); }
    // Returns once the code is sent, not once it has had an effect. r() is put in front of every
    // script; names a script declares at top level stay in the page, which is how dl() and
    // fetchHomework() serve later calls.
    void js(const std::string& code)
    {
        ASSERT_TRUE(channel_->executeJavaScript(1, QString::fromStdString(std::string(kReport) + code), page_));
    }
    // Takes the next report, whichever script sent it. A report left unread by an earlier step
    // would be mistaken for this answer.
    QJsonValue ask(const std::string& code)
    {
        js(code);
        return json(report());
    }
    std::string url(const std::string& path) const { return files_.baseUrl() + path; }
    QString cache() const { return home_.appSupport() + "/LuMoVenxo"; }
    QString downloads() const { return cache() + "/download"; }

    LocalServer files_ { LocalServer::Scheme::Https };
    QString page_;
};

// The rows are run in order against one download folder, and the digest checks after them rely on
// b.zip, which the first row left there.
TEST_F(PageDownloads, TargetsLieBelowTheDownloadFolderAndAPresentFileIsAnsweredAtOnce)
{
    files_.setReply("GET", "*", { 200, "payload", {} });
    open();
    // Reports the two arguments of the end function as a pair: 0 and the full path on success, 1
    // and a text on failure.
    js("function dl(o) { NaBridge.downloadFile(o, null, function (c, p) { r([c, p]); }); }");
    // The file name is what follows the last slash of the URL, query included, so "/f/b.zip?t=1"
    // gives "b.zip?t=1". A path ending in a slash is a folder for that name, any other path names
    // the file itself, and a URL without a name gets "default_" and digits.
    const struct
    {
        std::string url, path, expected; // expected: a pattern of the path below the download folder
    } cases[] = {
        { "/f/b.zip", "", "b\\.zip" },
        { "/f/b.zip", "sub/", "sub/b\\.zip" },
        { "/f/b.zip", "sub/x.bin", "sub/x\\.bin" },
        { "/f/", "", "default_\\d+" },
        { "/f/b.zip?t=1", "", "b\\.zip\\?t=1" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url + " " + c.path);
        const std::string options
            = "{ url: '" + url(c.url) + "'" + (c.path.empty() ? "" : ", path: '" + c.path + "'") + " }";
        const QJsonArray got = ask("dl(" + options + ");").toArray();
        ASSERT_EQ(got.size(), 2);
        // The default of -1 keeps a missing or non-numeric code from passing as 0, which means
        // success.
        EXPECT_EQ(got.at(0).toInt(-1), 0);
        const QString path = got.at(1).toString();
        // The folder is escaped because its path may hold characters with a meaning in patterns,
        // and the anchors reject any extra folder before or after the expected part.
        EXPECT_TRUE(QRegularExpression(
            "^" + QRegularExpression::escape(downloads()) + "/" + QString::fromStdString(c.expected) + "$")
                        .match(path)
                        .hasMatch())
            << path.toStdString();
        EXPECT_EQ(readFile(path), "payload");
    }

    // A climbing path calls nothing and writes nothing.
    EXPECT_EQ(ask("dl({ url: '" + url("/f/y.zip") + "', path: 'sub/../x' }); r('after');").toString(), "after");
    // 'after' came as the first report, so the refused call neither threw nor ran its end function
    // before returning; the counter shows that it did not reach the network either.
    EXPECT_EQ(requestsFor(files_, "/f/y.zip"), 0);
    EXPECT_FALSE(QFileInfo::exists(downloads() + "/x"));

    // The right lower-case digest answers before downloadFile returns.
    const QString digest = md5Hex("payload");
    // Rows above already fetched this URL, so the checks compare with the count so far and not
    // with a fixed number.
    const int before = requestsFor(files_, "/f/b.zip");
    // r(got) runs in the same script as the call, so an answer that came only later would be
    // reported as null.
    const QJsonArray now = ask("var got = null; NaBridge.downloadFile({ url: '" + url("/f/b.zip") + "', md5: '"
        + digest.toStdString() + "' }, null, function (c, p) { got = [c, p]; }); r(got);")
                               .toArray();
    EXPECT_EQ(now, (QJsonArray { 0, downloads() + "/b.zip" }));
    EXPECT_EQ(requestsFor(files_, "/f/b.zip"), before);
    // An upper-case one downloads again, and the file then fails it too.
    EXPECT_EQ(ask("dl({ url: '" + url("/f/b.zip") + "', md5: '" + digest.toUpper().toStdString() + "' });"),
        (QJsonArray { 1, "-4" }));
    EXPECT_EQ(requestsFor(files_, "/f/b.zip"), before + 1);
    EXPECT_FALSE(QFileInfo::exists(downloads() + "/b.zip"));

    // A number as progress function starts nothing.
    js("NaBridge.downloadFile({ url: '" + url("/f/n.zip") + "' }, 5, null);");
    // The event text is matched letter by letter, "progess" included; correcting the spelling on
    // one side alone breaks this check.
    EXPECT_TRUE(waitFor([&] { return events("render_downloadFile", "progess need null or function") == 1; }));
    EXPECT_EQ(requestsFor(files_, "/f/n.zip"), 0);
}

// Covers one URL asked for twice while its transfer runs, then a stop by the page and a time
// limit, which both have to reach the end function with code 1.
TEST_F(PageDownloads, ASecondCallerTakesOverAndStopsAndTimeOutsEndThroughTheFailurePath)
{
    LocalServer::Reply slow { 200, "slow bytes", {} };
    // Holds the reply for 1.5 s, long enough for the second call and the status query in the same
    // script to meet a transfer still under way.
    slow.delayMs = 1500;
    files_.setReply("GET", "/slow/a.bin", slow);
    LocalServer::Reply stalled { 200, "never", {} };
    stalled.delayMs = 60000; // cut short when the server stops
    files_.setReply("GET", "/stall/b.bin", stalled);
    files_.setReply("GET", "/stall/c.bin", stalled);
    open();
    const std::string a = url("/slow/a.bin");
    const QString target = downloads() + "/a.bin";
    // The second call replaces both functions of the first. p1 has to stay 0, p2 counts progress
    // calls whose third argument is -1, and r('first') would show up as an unexpected report.
    js("var p1 = 0, p2 = 0;"
       "NaBridge.downloadFile({ url: '"
        + a
        + "' }, function () { p1++; }, function () { r('first'); });"
          "NaBridge.downloadFile({ url: '"
        + a
        + "' }, function (d, t, x) { if (x === -1) p2++; },"
          "    function (c, p) { r(['second', c, p, p1, p2 > 0]); });"
          "r(NaBridge.checkFileStatus('"
        + a + "'));");
    // checkFileStatus answers while the script runs, so its report precedes the end of the
    // transfer. Status 2 is a transfer under way, 1 a finished file with its path, 0 neither of
    // these.
    EXPECT_EQ(json(report()), (QJsonObject { { "status", 2 }, { "fullPath", "" } }));
    EXPECT_EQ(json(report()), (QJsonArray { "second", 0, target, 0, true }));
    EXPECT_EQ(requestsFor(files_, "/slow/a.bin"), 1);
    EXPECT_EQ(
        ask("r(NaBridge.checkFileStatus('" + a + "'));"), (QJsonObject { { "status", 1 }, { "fullPath", target } }));
    // The file is there, but a digest it does not match turns status 1 into 0 and withholds the
    // path.
    EXPECT_EQ(ask("r(NaBridge.checkFileStatus('" + a + "', '', '0123456789abcdef0123456789abcdef'));"),
        (QJsonObject { { "status", 0 }, { "fullPath", "" } }));

    // downloadStop comes in the same script as the call it stops, while the server still holds
    // back its reply. The page must hear of the end through its end function, and no file may stay
    // behind.
    const QJsonArray stopped = ask("NaBridge.downloadFile({ url: '" + url("/stall/b.bin")
        + "' }, null, function (c, p) { r([c, p]); }); NaBridge.downloadStop('" + url("/stall/b.bin") + "');")
                                   .toArray();
    EXPECT_EQ(stopped.at(0).toInt(-1), 1);
    EXPECT_FALSE(stopped.at(1).toString().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(downloads() + "/b.bin"));

    // The server would hold this reply for 60 s, so an answer within the wait of report() can come
    // only from the limit given in the options.
    const QJsonArray timedOut = ask("NaBridge.downloadFile({ url: '" + url("/stall/c.bin")
        + "', timeout: 1 }, null, function (c, p) { r([c, p]); });")
                                    .toArray();
    EXPECT_EQ(timedOut.at(0).toInt(-1), 1);
    EXPECT_FALSE(timedOut.at(1).toString().isEmpty());
}

// Two things count: the page hears the end of the transfer that exitClassRoom cuts off, and the
// cut does not carry over to a download started afterwards.
TEST_F(PageDownloads, ExitClassRoomEndsTheTransferInFlightAndLaterOnesRun)
{
    LocalServer::Reply stalled { 200, "never", {} };
    stalled.delayMs = 60000;
    files_.setReply("GET", "/stall/d.bin", stalled);
    files_.setReply("GET", "/e.bin", { 200, "later", {} });
    open();
    // exitClassRoom is called in the script that starts the download, so the transfer cannot have
    // ended by itself: its reply is held for 60 s.
    const QJsonArray ended = ask("NaBridge.downloadFile({ url: '" + url("/stall/d.bin")
        + "' }, null, function (c, p) { r([c, p]); }); NaBridge.exitClassRoom();")
                                 .toArray();
    EXPECT_EQ(ended.at(0).toInt(-1), 1);
    EXPECT_EQ(ask("NaBridge.downloadFile({ url: '" + url("/e.bin") + "' }, null, function (c, p) { r([c, p]); });"),
        (QJsonArray { 0, downloads() + "/e.bin" }));
}

// These calls pass no end function, so success and refusal are read from the "downloader" events,
// and from the files and requests.
TEST_F(PageDownloads, CmdDownloadWritesOnlyBelowTheDownloadFolder)
{
    files_.setReply("GET", "*", { 200, "cmd bytes", {} });
    open();
    QTemporaryDir outside;
    // The target may be relative to the download folder or absolute, as long as it lies below that
    // folder; missing subfolders are created.
    js("NaBridge.cmd('download', '" + url("/c/1")
        + "', 'sub/a.bin');"
          "NaBridge.cmd('download', '"
        + url("/c/2") + "', '" + downloads().toStdString() + "/abs/b.bin');");
    EXPECT_TRUE(waitFor([&] { return events("downloader", "suc") == 2; }));
    EXPECT_EQ(readFile(downloads() + "/sub/a.bin"), "cmd bytes");
    EXPECT_EQ(readFile(downloads() + "/abs/b.bin"), "cmd bytes");

    // Three ways out: a relative climb, an absolute path elsewhere, and an absolute path that
    // begins with the download folder but leaves it through "..". Comparing the beginning of the
    // text alone would let the last one pass.
    js("NaBridge.cmd('download', '" + url("/c/3")
        + "', '../a.bin');"
          "NaBridge.cmd('download', '"
        + url("/c/4") + "', '" + outside.filePath("a.bin").toStdString()
        + "');"
          "NaBridge.cmd('download', '"
        + url("/c/5") + "', '" + downloads().toStdString() + "/../c.bin');");
    EXPECT_TRUE(waitFor([&] { return events("downloader", "fail") == 3; }));
    // Where the climbing targets would have landed: one ".." from the download folder leads to the
    // cache folder.
    EXPECT_FALSE(QFileInfo::exists(cache() + "/a.bin"));
    EXPECT_FALSE(QFileInfo::exists(cache() + "/c.bin"));
    EXPECT_FALSE(QFileInfo::exists(outside.filePath("a.bin")));
    for (const char* p : { "/c/3", "/c/4", "/c/5" })
        EXPECT_EQ(requestsFor(files_, p), 0) << p;
}

// filePath holds a comma-separated list. Names already present are kept, and entries that end in
// no usable file name are passed over without stopping the rest.
TEST_F(PageDownloads, MarnixDownloadsEachNamedFileIntoItsFolder)
{
    files_.setReply("GET", "*", { 200, "marnix", {} });
    open();
    const QString folder = downloads() + "/Marnix";
    // Content unlike the server's reply, so that a repeated download of this file would show in
    // its bytes as well as in the request count.
    ASSERT_TRUE(writeFile(folder + "/present.bin", "kept"));
    const std::string list = url("/m/one.bin") + "," + url("/m/") + "," + url("/m/two.bin") + ","
        + url("/m/present.bin") + "," + url("/m/..");
    js("NaBridge.Marnix.callAppNative('downloadFile', JSON.stringify({ filePath: '" + list + "' }));");
    EXPECT_TRUE(waitFor(
        [&] { return readFile(folder + "/one.bin") == "marnix" && readFile(folder + "/two.bin") == "marnix"; }));
    EXPECT_EQ(readFile(folder + "/present.bin"), "kept");
    EXPECT_EQ(requestsFor(files_, "/m/present.bin"), 0);
    EXPECT_EQ(requestsFor(files_, "/m/"), 0);
    // The total also covers the entry ending in "..", whose request might be recorded under a
    // different path: one.bin and two.bin account for both requests.
    EXPECT_EQ(files_.requests().size(), 2u);

    const std::string empty = "{\"filePath\":\"\"}";
    js("NaBridge.Marnix.callAppNative('downloadFile', '" + empty + "');");
    // The event carries the argument exactly as the page passed it, so the same text is used for
    // the call and for the check.
    EXPECT_TRUE(waitFor([&] { return events("Marnix_downloadFile_json_error", empty.c_str()) == 1; }));
}

// Two homework hosts: the first answers 404, the second serves the archives.
class Homework : public PageDownloads
{
protected:
    // The first host runs before open(), which needs its address for the configuration and its
    // certificate for the joint file.
    void SetUp() override
    {
        PageDownloads::SetUp();
        ASSERT_TRUE(first_.start());
    }
    // Both servers' test CAs in one file.
    QString caFile() override
    {
        // Certificates in PEM form can follow one another in one file. Both servers must be
        // running by now, which SetUp() and open() see to.
        const QString path = dir_.filePath("cas.pem");
        writeFile(path,
            readFile(QString::fromStdString(first_.caCertPath()))
                + readFile(QString::fromStdString(files_.caCertPath())));
        return path;
    }
    // Hides the open() of PageDownloads and does not override it: tests of this fixture get this
    // one because they call it on Homework. It does not call the base version, which would start
    // the server and helper itself.
    void open()
    {
        // files_ starts inside PageDownloads::open; the hosts need its address first.
        ASSERT_TRUE(files_.start());
        // The order of this array is the order in which the hosts are asked. The configuration is
        // written before the helper starts, so that it finds the hosts from the outset.
        config_["homeworkHosts"]
            = QJsonArray { QString::fromStdString(first_.baseUrl()), QString::fromStdString(files_.baseUrl()) };
        writeConfig();
        ASSERT_TRUE(startHelper(nullptr, { "--lumo-ca-file=" + caFile() }));
        page_ = trustedPage("/p", kReady);
        channel_->createBrowser(1, page_);
        ASSERT_EQ(report(), "ready");
        // Ends in one of two reports: an object with the digest and the progress values seen, or
        // the string 'failed'. A progress event for another digest is recorded as 'other', so
        // mixed-up events show. "precent" is the name of the event's field and must stay as
        // spelled.
        js("var hm = new HomeWorkManager();"
           "function fetchHomework(md5, url) {"
           "  var seen = [];"
           "  hm.on('progress', function (e) { seen.push(e.md5 === md5 ? e.precent : 'other'); });"
           "  hm.on('extract', function (e) { r({ extract: e.md5, progress: seen }); });"
           "  hm.on('failed', function () { r('failed'); });"
           "  hm.download(md5, url);"
           "}");
    }
    QString homework() const { return cache() + "/homework"; }
    // Serves the archive at path on the second host; returns its digest.
    QString serve(const std::string& path, const QByteArray& bytes)
    {
        // Replies can be set while the helper is running. The digest returned is both what the
        // page has to ask for and the name of the folder and the .zip file under homework().
        files_.setReply("GET", path, { 200, bytes.toStdString(), {} });
        return md5Hex(bytes);
    }

    LocalServer first_ { LocalServer::Scheme::Https };
};

// A query can delete: a folder without story.html is removed by the call that finds it. That is
// why texts which are no lower-case digest must be turned away before they are used as a path.
TEST_F(Homework, StateGivesOnlyFoldersWithTheStoryAndTouchesNothingForOtherTexts)
{
    open();
    const QString unknown = "0123456789abcdef0123456789abcdef";
    EXPECT_EQ(ask("r(NaBridge.getHomeworkState('" + unknown.toStdString() + "', 'u'));"), "");
    EXPECT_TRUE(QFileInfo(homework()).isDir());

    const QString ready = "11111111111111111111111111111111", broken = "22222222222222222222222222222222";
    writeFile(homework() + "/" + ready + "/story.html", "story");
    writeFile(homework() + "/" + broken + "/other.html", "x");
    // "../x" taken from the homework folder leads exactly here. The folder has no story.html, so a
    // query that accepted that text would remove it and keep.txt with it.
    writeFile(cache() + "/x/keep.txt", "keep");
    EXPECT_EQ(ask("r(NaBridge.getHomeworkState('" + ready.toStdString() + "'));"), homework() + "/" + ready);
    EXPECT_EQ(ask("r(NaBridge.getHomeworkState('" + broken.toStdString() + "'));"), "");
    // The query itself cleared the incomplete folder, leaving the way free for a new download of
    // the same digest.
    EXPECT_FALSE(QFileInfo::exists(homework() + "/" + broken));
    for (const char* text : { "../../x", "../x", "1111111111111111111111111111111A", "" })
        EXPECT_EQ(ask(std::string("r(NaBridge.getHomeworkState('") + text + "'));"), "") << text;
    EXPECT_EQ(ask("r(NaBridge.getHomeworkState());"), "");
    EXPECT_TRUE(QFileInfo::exists(cache() + "/x/keep.txt"));
    EXPECT_TRUE(QFileInfo::exists(homework() + "/" + ready + "/story.html"));
}

TEST_F(Homework, DownloadTriesTheHostsInOrderChecksTheDigestAndUnpacksSafely)
{
    open();
    // The modes are octal and include the file type: 040755 is a folder, as the trailing slash of
    // its name says too.
    const QByteArray good = archive({ { "story.html", "<p>story</p>" }, { "img/", "", 040755 }, { "img/a.txt", "a" } });
    const QString digest = serve("/a/b/c.zip", good);
    // Only the path of the URL is used. The host any.example is not among the configured ones, yet
    // both of those receive a request for /a/b/c.zip.
    js("fetchHomework('" + digest.toStdString() + "', 'https://any.example/a/b/c.zip');");
    // Waits up to 20 s, since the answer comes only after two hosts, the digest check and the
    // unpacking.
    const QJsonObject done = json(report(20000)).toObject();
    EXPECT_EQ(done["extract"].toString(), digest);
    const QJsonArray seen = done["progress"].toArray();
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.last().toInt(), 100);
    EXPECT_FALSE(seen.contains("other"));
    // One request on either side: the 404 of the first host leads straight to the second, without
    // another try.
    EXPECT_EQ(requestsFor(first_, "/a/b/c.zip"), 1);
    EXPECT_EQ(requestsFor(files_, "/a/b/c.zip"), 1);
    const QString folder = homework() + "/" + digest;
    EXPECT_EQ(readFile(folder + "/story.html"), "<p>story</p>");
    EXPECT_EQ(readFile(folder + ".zip"), good) << "the archive stays beside the folder";
    EXPECT_EQ(ask("r(NaBridge.getHomeworkState('" + digest.toStdString() + "'));"), folder);

    // A wrong digest: one error, no archive.
    serve("/w/c.zip", archive({ { "story.html", "other" } }));
    const std::string wrong = "33333333333333333333333333333333";
    // The error function reports only after 300 ms, so a second call of it in that time would
    // raise the count to 2.
    js("var errors = 0;"
       "NaBridge.downloadHomework('"
        + wrong
        + "', 'https://h/w/c.zip', null, function () { r('extract'); },"
          "    function () { errors++; setTimeout(function () { r(['errors', errors]); }, 300); });");
    EXPECT_EQ(json(report(20000)), (QJsonArray { "errors", 1 }));
    EXPECT_FALSE(QFileInfo::exists(homework() + "/" + QString::fromStdString(wrong) + ".zip"));

    // Unpacked, but null as extract function: error().
    const QByteArray other = archive({ { "story.html", "null extract" } });
    // The archive is sound and its digest right, so the error can come only from the missing
    // extract function.
    const QString otherDigest = serve("/n/c.zip", other);
    EXPECT_EQ(ask("NaBridge.downloadHomework('" + otherDigest.toStdString()
                  + "', 'https://h/n/c.zip', null, null, function () { r('error'); });"),
        "error");

    // Archives that name places outside the folder or hold a link.
    const std::vector<HomeworkArchive::Entry> bad[] = {
        { { "story.html", "s" }, { "../evil", "e" } },
        { { "story.html", "s" }, { "/tmp/homework-abs-evil", "e" } },
        { { "story.html", "s" }, { "link", "../../../..", 0120777 } },
    };
    int n = 0;
    // story.html is the first entry in each of these archives, so an unpacker that stopped at the
    // bad entry would already have written it. The check for its absence shows that nothing half
    // unpacked is left under the digest's name.
    for (const auto& entries : bad) {
        const std::string path = "/bad/" + std::to_string(++n) + ".zip";
        const QString badDigest = serve(path, archive(entries));
        js("fetchHomework('" + badDigest.toStdString() + "', 'https://h" + path + "');");
        EXPECT_EQ(report(20000), "\"failed\"") << path;
        EXPECT_FALSE(QFileInfo::exists(homework() + "/" + badDigest + "/story.html"));
    }
    // "../evil" seen from a folder below homework() would land here.
    EXPECT_FALSE(QFileInfo::exists(homework() + "/evil"));
    EXPECT_FALSE(QFileInfo::exists("/tmp/homework-abs-evil"));

    // Refused at once: an upper-case digest, a URL without a remote path, missing arguments.
    EXPECT_EQ(ask("var e = 0; function err() { e++; }"
                  "NaBridge.downloadHomework('"
                  + digest.toUpper().toStdString()
                  + "', 'https://h/a/b/c.zip', null, null, err);"
                    "NaBridge.downloadHomework('"
                  + digest.toStdString()
                  + "', 'https://h', null, null, err);"
                    "NaBridge.downloadHomework('"
                  + digest.toStdString()
                  + "', 'c.zip', null, null, err);"
                    "NaBridge.downloadHomework(); r(e);"),
        3);
}

// Both calls are made in one script, so they are under way together and aim at the same archive
// and the same folder.
TEST_F(Homework, TwoDownloadsOfOneDigestBothEndWithAnIntactArchive)
{
    open();
    QByteArray big;
    // The largest product is 19999 * 7919 = 158,372,081, which still fits an int. The text comes
    // to about 186 KB, enough for two overlapping writers to be noticed in the comparison of the
    // bytes below.
    for (int i = 0; i < 20000; ++i)
        big += QByteArray::number(i * 7919) + ",";
    const QByteArray bytes = archive({ { "story.html", big.toStdString() } });
    const QString digest = serve("/two/c.zip", bytes);
    // Either outcome is collected and the report goes out with the second one, so a call that
    // never ends makes the wait run out and the comparison fail.
    js("var ends = [];"
       "function end(x) { ends.push(x); if (ends.length === 2) r(ends); }"
       "for (var i = 0; i < 2; i++)"
       "  NaBridge.downloadHomework('"
        + digest.toStdString()
        + "', 'https://h/two/c.zip', null,"
          "      function () { end('extract'); }, function () { end('error'); });");
    EXPECT_EQ(json(report(20000)), (QJsonArray { "extract", "extract" }));
    EXPECT_EQ(readFile(homework() + "/" + digest + ".zip"), bytes);
    EXPECT_EQ(readFile(homework() + "/" + digest + "/story.html"), big);
}

namespace {

// Threads of the helper program started by this test process; -1 when there is none.
int helperThreads()
{
    // The numeric folders of /proc are the processes. The program is recognised by the target of
    // its exe link, which cannot be read for every process; such entries do not match and are
    // passed over.
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
        if (pid.toInt() <= 0 || !QFile::symLinkTarget("/proc/" + pid + "/exe").endsWith("LumoVenxo Helper"))
            continue;
        // The command name stands in parentheses and may hold spaces, so the text is split only
        // after the last ')'. From "812 (LumoVenxo Helper) S 700 ..." the fields are "S", "700",
        // ..., which puts the parent's number at index 1.
        const QByteArray stat = readFile("/proc/" + pid + "/stat");
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        // Keeps only a direct child of this test process, so that helpers started by a parallel
        // run are not counted. A process that ended in the meantime leaves too few fields and is
        // skipped.
        if (fields.size() < 2 || fields.at(1).toLongLong() != ::getpid())
            continue;
        const QByteArray status = readFile("/proc/" + pid + "/status");
        // The line looks like "Threads:", a tab and a number; the label has 8 characters, so the
        // number lies between at + 8 and the line's end, and trimmed() drops the tab.
        const int at = status.indexOf("Threads:");
        return at < 0 ? -1 : status.mid(at + 8, status.indexOf('\n', at) - at - 8).trimmed().toInt();
    }
    return -1;
}

// A page digest of 32 hex digits made from i.
const char kDigestOfI[] = "('00000000000000000000000000000000' + i.toString(16)).slice(-32)";

// Page code that asks for calls homework downloads, the digest of the i-th given by md5 (code of i), from
// https://h/<folder>/<i>.zip, and reports "all ended" once each has ended either way.
std::string homeworkBurst(int calls, const std::string& md5, const std::string& folder)
{
    // md5 is pasted in as a page expression and evaluated in the loop, so a fixed digest needs its
    // own quotes. The same function serves as extract and error function, and the report goes out
    // exactly when the count reaches calls.
    return "var ended = 0; function end() { if (++ended === " + std::to_string(calls)
        + ") r('all ended'); }"
          "for (var i = 0; i < "
        + std::to_string(calls) + "; i++) NaBridge.downloadHomework(" + md5 + ", 'https://h/" + folder
        + "/' + i + '.zip', null, end, end);";
}

} // namespace

// Without a file in place beforehand, the digest can be compared only after the transfer; a
// mismatch gives code 1 with the text "-4".
TEST_F(PageDownloads, AFileWhoseDigestDiffersAfterTheTransferFailsAndIsRemoved)
{
    files_.setReply("GET", "*", { 200, "payload", {} });
    open();
    EXPECT_EQ(ask("NaBridge.downloadFile({ url: '" + url("/d/w.bin")
                  + "', md5: '0123456789abcdef0123456789abcdef' }, null, function (c, p) { r([c, p]); });"),
        (QJsonArray { 1, "-4" }));
    // Both conceivable places are checked. The folders of the URL are not part of the target, as
    // the successful call below shows with its path ending in /w.bin.
    EXPECT_FALSE(QFileInfo::exists(downloads() + "/d/w.bin"));
    EXPECT_FALSE(QFileInfo::exists(downloads() + "/w.bin"));
    // The failed attempt must not stand in the way of the same URL and target when it is asked for
    // again with the right digest.
    EXPECT_EQ(ask("NaBridge.downloadFile({ url: '" + url("/d/w.bin") + "', md5: '" + md5Hex("payload").toStdString()
                  + "' }, null, function (c, p) { r([c, p]); });"),
        (QJsonArray { 0, downloads() + "/w.bin" }));

    // Time limits as fractions and numeric texts count too.
    LocalServer::Reply stalled { 200, "never", {} };
    stalled.delayMs = 60000;
    files_.setReply("GET", "/stall/t.bin", stalled);
    // The values are pasted into the options as they stand, one a number and one a quoted text.
    // Both rounds use one URL, so the first transfer has to be gone before the second starts.
    for (const char* timeout : { "0.5", "'1'" }) {
        SCOPED_TRACE(timeout);
        const QJsonArray ended = ask("NaBridge.downloadFile({ url: '" + url("/stall/t.bin") + "', timeout: " + timeout
            + " }, null, function (c, p) { r([c, p]); });")
                                     .toArray();
        EXPECT_EQ(ended.at(0).toInt(-1), 1);
    }
}

// The calls share one transfer, yet the file has to end up at the later caller's target and not at
// the place the transfer was started for.
TEST_F(PageDownloads, ASecondCallerWithAnotherPathHearsItsOwnTarget)
{
    LocalServer::Reply slow { 200, "slow bytes", {} };
    slow.delayMs = 1000;
    files_.setReply("GET", "/slow/s.bin", slow);
    open();
    const std::string s = url("/slow/s.bin");
    js("NaBridge.downloadFile({ url: '" + s + "' }, null, function (c, p) { r(['first', c, p]); });"
        + "NaBridge.downloadFile({ url: '" + s
        + "', path: 'other/' }, null, function (c, p) { r(['second', c, p]); });");
    EXPECT_EQ(json(report()), (QJsonArray { "second", 0, downloads() + "/other/s.bin" }));
    EXPECT_EQ(readFile(downloads() + "/other/s.bin"), "slow bytes");
    EXPECT_EQ(requestsFor(files_, "/slow/s.bin"), 1);
    // A late report of the first caller would be read here in place of 'no more'; 300 ms are
    // allowed for it.
    EXPECT_EQ(ask("setTimeout(function () { r('no more'); }, 300);"), "no more") << "the replaced caller hears nothing";
}

// Links lie at every place a call might pass through: as a folder on the way, as the target file,
// as the Marnix folder and as a homework folder. A refused call must neither write nor tell the
// page anything about what is behind the link.
TEST_F(Homework, LinksPlantedInTheDownloadAndHomeworkFoldersAreNeverFollowed)
{
    files_.setReply("GET", "*", { 200, "bytes", {} });
    QTemporaryDir outside;
    const QString victim = outside.filePath("victim.bin");
    const QString story = "99999999999999999999999999999999";
    ASSERT_TRUE(writeFile(victim, "secret"));
    ASSERT_TRUE(writeFile(outside.filePath(story + "/story.html"), "outside story"));
    ASSERT_TRUE(QDir().mkpath(downloads()));
    ASSERT_TRUE(QDir().mkpath(homework()));
    ASSERT_TRUE(QFile::link(outside.path(), downloads() + "/planted"));
    ASSERT_TRUE(QFile::link(victim, downloads() + "/link.bin"));
    ASSERT_TRUE(QFile::link(outside.path(), downloads() + "/Marnix"));
    ASSERT_TRUE(QFile::link(outside.filePath(story), homework() + "/" + story));
    open();
    // The digest of the file behind the link. With it a followed link would look like a finished
    // download and be answered as a success, so a refusal here is due to the link and not to a
    // mismatch.
    const QString secret = md5Hex("secret");
    // In the download rows r itself is the end function, so an answer given before the call
    // returns would be reported ahead of 'done' and fail the row.
    const struct
    {
        const char* what;
        std::string code; // reports "done" when the call has answered (or, refused, not)
    } rows[] = {
        { "downloadFile through a folder link",
            "NaBridge.downloadFile({ url: '" + url("/x/a.bin") + "', path: 'planted/a.bin' }, null, r); r('done');" },
        { "downloadFile into a folder link",
            "NaBridge.downloadFile({ url: '" + url("/x/b.bin") + "', path: 'planted/' }, null, r); r('done');" },
        { "downloadFile onto a file link",
            "NaBridge.downloadFile({ url: '" + url("/x/c.bin") + "', path: 'link.bin', md5: '" + secret.toStdString()
                + "' }, null, r); r('done');" },
        { "checkFileStatus through a folder link",
            "var s = NaBridge.checkFileStatus('" + url("/x/d") + "', 'planted/victim.bin');"
                + "r(s.status === 0 && s.fullPath === '' ? 'done' : s);" },
        { "checkFileStatus of a file link",
            "var s = NaBridge.checkFileStatus('" + url("/x/e") + "', 'link.bin', '" + secret.toStdString() + "');"
                + "r(s.status === 0 && s.fullPath === '' ? 'done' : s);" },
        { "getHomeworkState of a folder link",
            "r(NaBridge.getHomeworkState('" + story.toStdString() + "') === '' ? 'done' : 'reported');" },
        { "downloadHomework into a folder link",
            "NaBridge.downloadHomework('" + story.toStdString()
                + "', 'https://h/x/h.zip', null, function () { r('extract'); }, function () { r('done'); });" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(ask(row.code), "done");
    }
    // Neither of these calls can tell the page about a refusal, so the events are awaited; only
    // after them are the files and counters below final.
    js("NaBridge.cmd('download', '" + url("/x/f.bin") + "', 'planted/f.bin');"
        + "NaBridge.Marnix.callAppNative('downloadFile', JSON.stringify({ filePath: '" + url("/x/m.bin") + "' }));");
    EXPECT_TRUE(waitFor([&] { return events("downloader", "fail") == 1; }));
    EXPECT_TRUE(waitFor([&] { return events("Marnix_downloadFile_fail") == 1; }));

    EXPECT_EQ(readFile(victim), "secret");
    EXPECT_EQ(readFile(outside.filePath(story + "/story.html")), "outside story");
    // entryList() sorts by name, which puts the digits of the story folder before "victim.bin".
    EXPECT_EQ(
        QDir(outside.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), (QStringList { story, "victim.bin" }))
        << "nothing written outside";
    // No request at all: the target is refused before the transfer starts, not when the file is to
    // be written.
    for (const char* path : { "/x/a.bin", "/x/b.bin", "/x/c.bin", "/x/f.bin", "/x/m.bin" })
        EXPECT_EQ(requestsFor(files_, path), 0) << path;
    EXPECT_EQ(requestsFor(files_, "/x/h.zip"), 0);
}

// The digest is right in every case, so each refusal comes from the content of the archive.
// Neither the folder nor its temporary neighbour may remain.
TEST_F(Homework, BombsHugeBrokenAndStorylessArchivesAreRefusedAndLeaveNothing)
{
    open();
    std::vector<HomeworkArchive::Entry> many;
    for (int i = 0; i < 60000; ++i)
        many.push_back({ "p/" + std::to_string(i), "" });
    // Put in front, so the story is there from the start and the number of entries is the only
    // ground for refusal; with it the archive has 60,001.
    many.insert(many.begin(), { "story.html", "s" });
    // The values of an entry go by position. 1ULL << 30 is 1,073,741,824 bytes for an entry given
    // no content of its own, and the final true is what makes the checksum fail.
    const struct
    {
        const char* what;
        std::vector<HomeworkArchive::Entry> entries;
    } cases[] = {
        { "one entry of 1 GiB", { { "story.html", "s" }, { "zeros.bin", "", 0100644, 1ULL << 30 } } },
        { "60,000 entries", many },
        { "second entry fails its checksum", { { "story.html", "s" }, { "b.txt", "bytes", 0100644, 0, true } } },
        { "story.html a folder", { { "story.html/", "", 040755 }, { "story.html/a.txt", "a" } } },
        { "no story.html", { { "index.html", "i" } } },
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = "/bounds/" + std::to_string(++n) + ".zip";
        const QString digest = serve(path, archive(c.entries));
        js("fetchHomework('" + digest.toStdString() + "', 'https://h" + path + "');");
        // Waits up to 60 s, because the archive with the many entries has to be worked through as
        // well.
        EXPECT_EQ(report(60000), "\"failed\"");
        EXPECT_FALSE(QFileInfo::exists(homework() + "/" + digest));
        // The suffix has to be the one the helper uses while unpacking; with another name this
        // check would pass whatever was left there.
        EXPECT_FALSE(QFileInfo::exists(homework() + "/" + digest + ".unpacking"));
        EXPECT_EQ(ask("r(NaBridge.getHomeworkState('" + digest.toStdString() + "'));"), "");
    }
}

TEST_F(Homework, TwoHundredAtOnceFromAStallingHostStayBoundedAndEndThenAGoodAddressRuns)
{
    // The stalling host holds its connections: the handshake of a later one stalls as well.
    qputenv("LUMO_TRANSFER_LOW_SPEED_SECONDS", "1");
    // A child process receives the environment at its start, so these limits have to be set before
    // open() starts the helper.
    qputenv("LUMO_TRANSFER_CONNECT_MS", "1000");
    LocalServer::Reply stalled { 200, "never", {} };
    stalled.delayMs = 120000; // cut short when the server stops
    // Covers every path on the first host, so the good download at the end has to wait out the
    // limit there too before the second host serves it.
    first_.setReply("GET", "*", stalled);
    const QByteArray good = archive({ { "story.html", "good" } });
    const QString digest = serve("/good/c.zip", good);
    open();
    // The helper has its own copy by now; removing the values here keeps them from helpers that
    // later tests in this process start.
    qunsetenv("LUMO_TRANSFER_LOW_SPEED_SECONDS");
    qunsetenv("LUMO_TRANSFER_CONNECT_MS");
    // Taken before the burst as the base for the thread bound; the assertion stops the test when
    // the helper was not found, since -1 would make the bound meaningless.
    const int before = helperThreads();
    ASSERT_GT(before, 0);
    const int calls = 200;
    // Call 0 uses the digest that is fetched again at the end, so its failure must not block a
    // later download of the same digest. The others use their number padded to 32 digits: 10 ends
    // in "0a".
    js(homeworkBurst(calls, "i === 0 ? '" + digest.toStdString() + "' : " + kDigestOfI, "slow"));
    int most = before;
    QString answer;
    // Eight at a time, each ended by the low-speed limit (about a second) on the first host.
    QElapsedTimer timer;
    timer.start();
    // 200 / 8 = 25 rounds, one more to spare, at 4 s each: 26 * 4000 = 104,000 ms, against roughly
    // one second that a round should take.
    const int limitMs = (calls / 8 + 1) * 4000;
    // report(200) doubles as the pause between samples, so the threads are counted about five
    // times a second until the answer arrives.
    while (answer.isEmpty() && timer.elapsed() < limitMs) {
        most = std::max(most, helperThreads());
        answer = report(200);
    }
    EXPECT_EQ(answer, "\"all ended\"");
    // Eight threads for the transfers and four to spare, far below the 200 that one thread for
    // each call would need.
    EXPECT_LE(most, before + 8 + 4) << "a bounded pool, no thread per call";
    js("fetchHomework('" + digest.toStdString() + "', 'https://h/good/c.zip');");
    const QString done = report(20000);
    EXPECT_EQ(json(done).toObject()["extract"].toString(), digest) << done.toStdString();
    EXPECT_EQ(readFile(homework() + "/" + digest + "/story.html"), "good");
}

// The later call of a URL is the one answered (the earlier one's entry is replaced); its answer must be true of
// the file it names, whatever digest the earlier call asked for.
TEST_F(PageDownloads, AJoinedCallIsToldOnlyWhatIsTrueOfTheFileItIsGiven)
{
    LocalServer::Reply slow { 200, "shared", {} };
    slow.delayMs = 800; // both calls join the one transfer
    files_.setReply("GET", "*", slow);
    open();
    const std::string right = md5Hex("shared").toStdString(), wrong = "0123456789abcdef0123456789abcdef";
    // firstKept says whether the first target exists in the end, secondOk whether the later call
    // succeeds. With no digest first and a wrong one second, the file stays because the first call
    // accepts it, yet the second hears "-4". With a wrong digest first and the right one for
    // other/, only the file in other/ remains.
    const struct
    {
        const char* what;
        std::string first, second; // md5 of each call ("" none)
        std::string secondPath; // "" the same target as the first
        bool firstKept, secondOk;
    } cases[] = {
        { "wrong digest, then none", wrong, "", "", true, true },
        { "none, then a wrong digest", "", wrong, "", true, false },
        { "wrong digest, then the right one elsewhere", wrong, right, "other/", false, true },
        { "wrong digest, then none elsewhere", wrong, "", "other/", false, true },
        { "the right digest, then a wrong one elsewhere", right, wrong, "other/", true, false },
        { "two wrong digests", wrong, "fedcba9876543210fedcba9876543210", "", false, false },
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "/s/" + std::to_string(++n) + ".bin", address = url(name);
        // An empty md5 or path is left out of the options altogether, so the page passes no such
        // property.
        const auto options = [&](const std::string& md5, const std::string& path) {
            return "{ url: '" + address + "'" + (md5.empty() ? "" : ", md5: '" + md5 + "'")
                + (path.empty() ? "" : ", path: '" + path + "'") + " }";
        };
        // The first call gets r directly. If it were answered, the report would be a bare number
        // and not a pair, and the size check below would catch it.
        const QJsonArray got = ask("NaBridge.downloadFile(" + options(c.first, "") + ", null, r);"
            + "NaBridge.downloadFile(" + options(c.second, c.secondPath) + ", null, function (c, p) { r([c, p]); });")
                                   .toArray();
        ASSERT_EQ(got.size(), 2);
        EXPECT_EQ(requestsFor(files_, name), 1);
        // Drops the leading "/s/": "/s/1.bin" becomes "1.bin", the name the file gets in the
        // download folder.
        const QString file = QString::fromStdString(name).mid(3);
        const QString first = downloads() + "/" + file;
        const QString second = downloads() + "/" + QString::fromStdString(c.secondPath) + file;
        if (c.secondOk) {
            EXPECT_EQ(got, (QJsonArray { 0, second }));
            EXPECT_EQ(readFile(second), "shared") << "a success names a file that is there";
            EXPECT_EQ(ask("r(NaBridge.checkFileStatus('" + address + "', '" + c.secondPath + "').status);"), 1);
        } else {
            EXPECT_EQ(got, (QJsonArray { 1, "-4" }));
        }
        EXPECT_EQ(QFileInfo::exists(first), c.firstKept) << "a file no call took is removed";
        // Without a path of its own the second call has the same target as the first, and
        // firstKept has already settled whether that file stays.
        if (!c.secondPath.empty()) {
            EXPECT_EQ(QFileInfo::exists(second), c.secondOk);
        }
    }
}

// A link in place of the homework or download folder itself is followed, unlike links planted
// inside those folders, which the test above has refused.
TEST_F(Homework, CacheFoldersTheUserMovedByALinkAreFollowedAlikeAndSaidOnce)
{
    files_.setReply("GET", "/x/a.bin", { 200, "moved", {} });
    const QByteArray bytes = archive({ { "story.html", "moved story" } });
    const QString digest = serve("/m/c.zip", bytes);
    QTemporaryDir disk;
    ASSERT_TRUE(QDir().mkpath(disk.filePath("homework")));
    ASSERT_TRUE(QDir().mkpath(disk.filePath("download")));
    ASSERT_TRUE(QDir().mkpath(cache()));
    // The links are made before open(), so the helper finds them from its start, and the folders
    // they lead to must exist already.
    ASSERT_TRUE(QFile::link(disk.filePath("homework"), homework()));
    ASSERT_TRUE(QFile::link(disk.filePath("download"), downloads()));
    open();
    // The second round repeats the download with the folder already in place and gives the log
    // line about the link a chance to appear twice.
    for (int i = 0; i < 2; ++i) {
        js("fetchHomework('" + digest.toStdString() + "', 'https://h/m/c.zip');");
        EXPECT_EQ(json(report(20000)).toObject()["extract"].toString(), digest);
        // The page is given the path through the link, not the place on the other disk, so paths
        // look the same for moved and unmoved folders.
        EXPECT_EQ(ask("r(NaBridge.getHomeworkState('" + digest.toStdString() + "'));"), homework() + "/" + digest);
    }
    EXPECT_EQ(readFile(disk.filePath("homework/" + digest + "/story.html")), "moved story");
    EXPECT_EQ(ask("NaBridge.downloadFile({ url: '" + url("/x/a.bin") + "' }, null, function (c, p) { r([c, p]); });"),
        (QJsonArray { 0, downloads() + "/a.bin" }));
    EXPECT_EQ(readFile(disk.filePath("download/a.bin")), "moved");
    for (const QString& folder : { homework(), downloads() }) {
        // Exactly one line for each folder, however often it was used; the log is printed if the
        // count is wrong.
        EXPECT_TRUE(waitFor([&] { return logCount("cache folder " + folder + " is a link to ") == 1; }))
            << processLog().toStdString();
    }
}

TEST_F(Homework, ATricklingHostEndsAtTheTotalBoundAndFreesItsThread)
{
    // Faster than the low-speed rule, never done: only the bound for the whole transfer ends it.
    qputenv("LUMO_TRANSFER_TOTAL_MS", "1500");
    // A body of 1 << 20 = 1,048,576 bytes handed out slowly: data keeps arriving, so a rule that
    // looks only at the speed does not end the transfer.
    LocalServer::Reply trickle { 200, std::string(1 << 20, 't'), {} };
    trickle.dripMs = 1;
    first_.setReply("GET", "*", trickle);
    files_.setReply("GET", "/m/t.bin", trickle);
    files_.setReply("GET", "/d/t.bin", trickle);
    open();
    qunsetenv("LUMO_TRANSFER_TOTAL_MS");
    QElapsedTimer timer;
    timer.start();
    const int calls = 9; // one more than the transfer pool's threads
    // Three kinds of transfer run side by side: homework from the first host, a Marnix file and a
    // page download from the second. With nine homework calls on eight threads, the last one can
    // start only after another has been ended.
    js(homeworkBurst(calls, "i === 0 ? '" + std::string(32, 'f') + "' : " + kDigestOfI, "t")
        + "NaBridge.Marnix.callAppNative('downloadFile', JSON.stringify({ filePath: '" + url("/m/t.bin")
        + "' }));"
          "NaBridge.downloadFile({ url: '"
        + url("/d/t.bin") + "' }, null, function (c, p) { r(['file', c]); });");
    // The two reports may come in either order, so they are collected first and then looked up.
    // Waits of one second that bring nothing are not stored.
    QStringList answers;
    while (answers.size() < 2 && timer.elapsed() < 60000) {
        const QString answer = report(1000);
        if (!answer.isEmpty())
            answers << answer;
    }
    EXPECT_TRUE(answers.contains("\"all ended\"")) << answers.join(' ').toStdString();
    EXPECT_TRUE(answers.contains("[\"file\",1]")) << answers.join(' ').toStdString();
    EXPECT_TRUE(waitFor([&] { return events("Marnix_downloadFile_fail") == 1; }));
    // The bound is 1.5 s for a transfer, so even two rounds of homework calls stay far below 40 s.
    EXPECT_LT(timer.elapsed(), 40000) << "each transfer ends at its bound, not when the host is done";
    EXPECT_FALSE(QFileInfo::exists(downloads() + "/Marnix/t.bin"));
}
