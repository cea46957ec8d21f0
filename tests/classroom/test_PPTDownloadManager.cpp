/*
 * Runs the slide downloader against two local HTTPS servers and checks which pages it asks for,
 * from which host, what it signals and what ends up on disk. The fixture points the downloader's
 * static host and certificate settings at the two servers, make() builds a manager for one line
 * type with fresh signal spies, and a test then starts a download and turns the event loop until
 * the expected number of signals has come. The servers record the requests in order, so a
 * comparison of paths also proves that a page was not asked for twice. Further tests cover
 * deleting the cache folder and turning a host name into an origin.
 */
#include "BodyServer.h"
#include "DownloadThread.h"
#include "ImageLimits.h"
#include "LocalServer.h"
#include "PPTDownloadManager.h"
#include "TempHome.h"
#include "TestPictures.h"
#include "ThemeManager.h"
#include "engine/SignallingTestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>

using signallingtest::qosMessages;
using signallingtest::waitUntil;

namespace {

// A page's picture, one colour per path.
QByteArray pageBody(const std::string& path)
{
    // Takes the colour from the low 24 bits of the path's hash. The same path gives the same bytes
    // again, so a test can recompute a page's body and compare it with the file on disk.
    const uint hash = qHash(QByteArray::fromStdString(path));
    return pictureBytes(8, 6, QColor(hash & 0xff, (hash >> 8) & 0xff, (hash >> 16) & 0xff), "JPG");
}

// Pages served by path; every request recorded. A page listed in failing answers 500.
struct SlideHost
{
    LocalServer server { LocalServer::Scheme::Https };
    // Holds last path parts such as slide-3.jpg; the entry * makes the host fail for every page.
    std::set<std::string> failing;
    // Page numbers are positive here, so -1 matches no request and leaves the delay and the drip
    // switched off.
    int delayedPage = -1;
    int drippingPage = -1;

    SlideHost()
    {
        // A constructor cannot use the fatal ASSERT macros, which return from the function, so a
        // failed start is reported and the test goes on.
        EXPECT_TRUE(server.start());
        // The handler keeps this pointer and reads the fields at each request. A test may
        // therefore change failing or the page numbers while the server runs, but the host must
        // not be moved or copied.
        server.setHandler("GET", "*", [this](const LocalServer::Request& r) {
            LocalServer::Reply reply;
            // Keeps what follows the last slash: /slides_pic/doc/slide-3.jpg becomes slide-3.jpg.
            const std::string page = r.path.substr(r.path.rfind('/') + 1);
            reply.body = pageBody(r.path).toStdString();
            if (failing.count(page) || failing.count("*"))
                reply.status = 500;
            if (page == "slide-" + std::to_string(delayedPage) + ".jpg")
                reply.delayMs = 20000; // cut short when the server stops
            if (page == "slide-" + std::to_string(drippingPage) + ".jpg") {
                // At 50 ms a byte the 4096 bytes would take about 205 seconds, far longer than the
                // tests wait.
                reply.body.assign(4096, 'x');
                reply.dripMs = 50; // 20 bytes a second
            }
            return reply;
        });
    }
    QString host() const { return QString::fromStdString(server.baseUrl()); }
    std::vector<std::string> paths() const
    {
        std::vector<std::string> out;
        for (const auto& r : server.requests())
            out.push_back(r.path);
        return out;
    }
};

class PPTDownloadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cachePath = home.path() + "/cache";
        QDir().mkpath(cachePath);
        // Both servers present certificates of their own test authorities, which the download has
        // to accept before any HTTPS request can succeed. The servers are members and already run
        // when SetUp() is called.
        DownloadThread::setExtraCaCertificates(
            { QString::fromStdString(first.server.caCertPath()), QString::fromStdString(second.server.caCertPath()) });
        DownloadThread::setDefaultSlideHosts({ first.host(), second.host() });
        DownloadThread::setOwnLineSlideHost(first.host());
    }
    void TearDown() override
    {
        // The manager goes first, while the settings it was built with still stand. They are
        // static and would otherwise carry over into the next test.
        manager.reset();
        DownloadThread::setDefaultSlideHosts({});
        DownloadThread::setOwnLineSlideHost(QString());
        DownloadThread::setExtraCaCertificates({});
        cachePath.clear();
    }
    // The spies are attached before any download starts, so they miss no signal, and a second call
    // begins again with empty ones.
    void make(NaClassType type)
    {
        manager = std::make_unique<PPTDownloadManager>(type);
        complete = std::make_unique<QSignalSpy>(manager.get(), &PPTDownloadManager::signal_ManagerDownloadComplete);
        errors = std::make_unique<QSignalSpy>(manager.get(), &PPTDownloadManager::signal_ManagerDownloadError);
    }
    // The path on the vendor line. The own line leaves out the /slides_pic part.
    static std::string vendorPath(const std::string& doc, int page)
    {
        return "/slides_pic/" + doc + "/slide-" + std::to_string(page) + ".jpg";
    }
    TempHome home;
    SlideHost first;
    SlideHost second;
    std::unique_ptr<PPTDownloadManager> manager;
    std::unique_ptr<QSignalSpy> complete, errors;
};

TEST_F(PPTDownloadTest, FetchesFromTheRequestedPageToTheLastSkippingCachedPages)
{
    make(NA_CLASS_TYPE_DBY);
    QDir().mkpath(cachePath + "/PPT/doc");
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::white);
    // Page 5 is put in the cache beforehand as a readable picture under the name the manager
    // itself uses.
    ASSERT_TRUE(picture.save(PPTDownloadManager::GetPPTName("doc", 5), "JPG"));

    manager->StartDownloadPPT(3, "doc", 10);
    // Pages 3 to 10 are eight, less the cached page 5: seven completions.
    ASSERT_TRUE(waitUntil([&] { return complete->size() == 7; }, 10000));

    std::vector<std::string> expected;
    for (int page : { 3, 4, 6, 7, 8, 9, 10 })
        expected.push_back(vendorPath("doc", page));
    // The order counts as well: pages are fetched one after another, upwards from the requested
    // one.
    EXPECT_EQ(first.paths(), expected);
    EXPECT_EQ(first.server.requests().front().query, "imageMogr2/quality/50");
    EXPECT_EQ(complete->first().at(0).toInt(), 4); // the loaded page plus one
    EXPECT_EQ(complete->first().at(3).toString(), PPTDownloadManager::GetPPTName("doc", 3));
    QFile page3(PPTDownloadManager::GetPPTName("doc", 3));
    ASSERT_TRUE(page3.open(QIODevice::ReadOnly));
    EXPECT_EQ(page3.readAll(), pageBody("/slides_pic/doc/slide-3.jpg"));
    EXPECT_FALSE(QFileInfo::exists(cachePath + "/PPT/doc/3")); // the temporary file became the page
    EXPECT_TRUE(second.paths().empty());
    EXPECT_EQ(errors->size(), 0);
}

TEST_F(PPTDownloadTest, NothingIsFetchedForAPageBeyondTheCountOrAnUnsafeDocumentId)
{
    make(NA_CLASS_TYPE_DBY);
    // Page 5 of a document with 3 pages: there is nothing from the start page to the last.
    manager->StartDownloadPPT(5, "doc", 3);
    // Joined to the PPT folder, this id would name a folder beside it, cachePath/x, which is
    // checked for below.
    manager->StartDownloadPPT(1, "../x", 3);
    manager->StartDownloadPPT(1, "", 3);
    signallingtest::deliverPosted();
    // The condition never holds, so this simply turns the loop for 200 ms and gives an unwanted
    // request the time to show up.
    waitUntil([] { return false; }, 200);
    EXPECT_TRUE(first.paths().empty());
    EXPECT_EQ(complete->size() + errors->size(), 0);
    EXPECT_FALSE(QFileInfo::exists(cachePath + "/x"));
    // The start beyond the count still creates the document's folder.
    EXPECT_TRUE(QFileInfo(cachePath + "/PPT/doc").isDir());
}

TEST_F(PPTDownloadTest, AStartForThePageBeingFetchedChangesNothingAndAnotherDocumentTakesOver)
{
    make(NA_CLASS_TYPE_DBY);
    // Page 3 is held back at the server, which keeps the first download in flight while the other
    // starts are made.
    first.delayedPage = 3;
    manager->StartDownloadPPT(3, "A", 10);
    // Waits until the request has reached the server; before that, the second start would not be
    // sure to meet a running download.
    ASSERT_TRUE(waitUntil([&] { return first.server.requests().size() == 1; }, 5000));

    manager->StartDownloadPPT(3, "A", 10);
    EXPECT_EQ(qosMessages("app_PPT_isDownloadingCurrentIndex"), QStringList { "index: 3" });

    manager->StartDownloadPPT(1, "B", 2);
    EXPECT_TRUE(QFileInfo(cachePath + "/PPT/B").isDir());
    ASSERT_TRUE(waitUntil([&] { return complete->size() == 2; }, 10000));
    // Page 3 of A appears once, so the repeated start sent no second request, and none of A's
    // later pages is asked for after B has taken over.
    EXPECT_EQ(first.paths(), (std::vector<std::string> { vendorPath("A", 3), vendorPath("B", 1), vendorPath("B", 2) }));
    EXPECT_EQ(complete->at(1).at(1).toString(), "B");
    EXPECT_FALSE(PPTDownloadManager::IsFileExist("A", 3));
}

TEST_F(PPTDownloadTest, VendorLineMovesToTheSecondHostAndEndsOnItsFailureUntilTheReload)
{
    make(NA_CLASS_TYPE_DBY);
    // Page 1 fails at the first host and comes from the second. Page 2 goes straight to the second
    // host, and page 3 fails there with no host left, which ends the run with one error after two
    // completions.
    first.failing = { "*" };
    second.failing = { "slide-3.jpg" };
    manager->StartDownloadPPT(1, "doc", 4);
    ASSERT_TRUE(waitUntil([&] { return errors->size() == 1; }, 10000));
    waitUntil([] { return false; }, 200);
    // A single request: once the line has moved on, later pages do not try the first host again.
    EXPECT_EQ(first.paths(), std::vector<std::string> { vendorPath("doc", 1) });
    EXPECT_EQ(second.paths(),
        (std::vector<std::string> { vendorPath("doc", 1), vendorPath("doc", 2), vendorPath("doc", 3) }));
    ASSERT_EQ(errors->size(), 1);
    EXPECT_EQ(errors->first().at(0).toInt(), 3);
    EXPECT_EQ(complete->size(), 2);

    // The failed page waits for the reload; the reload starts again at the first host.
    manager->StartDownloadPPT(3, "doc", 4);
    // The repeated start for the failed page is treated as one already under way, so it only
    // leaves this message. setPageIndexInit() below is what lets page 3 be started again.
    EXPECT_EQ(qosMessages("app_PPT_isDownloadingCurrentIndex"), QStringList { "index: 3" });
    second.failing.clear();
    manager->setPageIndexInit();
    manager->StartDownloadPPT(3, "doc", 4);
    ASSERT_TRUE(waitUntil([&] { return complete->size() == 4; }, 10000));
    // The first host still refuses everything. That page 3 was its last request shows the reload
    // went back to it, and page 4 was then asked of the second host alone.
    EXPECT_EQ(first.paths().back(), vendorPath("doc", 3));
    EXPECT_EQ(second.paths().back(), vendorPath("doc", 4));
    EXPECT_EQ(errors->size(), 1);
}

// A host that drips its answer fails within the low-speed window, so the vendor line moves on to the next one.
TEST_F(PPTDownloadTest, ADrippingHostFailsOverWithinItsTimeLimit)
{
    ::setenv("LUMO_TRANSFER_LOW_SPEED_MS", "300", 1);
    make(NA_CLASS_TYPE_DBY);
    first.drippingPage = 2;
    QElapsedTimer clock;
    clock.start();
    manager->StartDownloadPPT(1, "doc", 2);
    ASSERT_TRUE(waitUntil([&] { return complete->size() == 2; }, 10000));
    // Without the low-speed limit the dripped page alone would need minutes.
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(first.paths(), (std::vector<std::string> { vendorPath("doc", 1), vendorPath("doc", 2) }));
    EXPECT_EQ(second.paths(), std::vector<std::string> { vendorPath("doc", 2) });
    EXPECT_EQ(qosMessages("app_PPT_domain_change").size(), 1);
    EXPECT_EQ(errors->size(), 0);
    ::unsetenv("LUMO_TRANSFER_LOW_SPEED_MS");
}

// The disk refuses the page (its temporary file is a full device): no success, nothing of it stays, the next host
// is asked.
TEST_F(PPTDownloadTest, APageTheDiskDidNotTakeIsAFailedDownload)
{
    make(NA_CLASS_TYPE_DBY);
    QDir().mkpath(cachePath + "/PPT/doc");
    // The page is first written to a file named by its bare number. Here that name leads to a
    // device that can be opened but reports a full disk on writing.
    ASSERT_TRUE(QFile::link("/dev/full", cachePath + "/PPT/doc/1"));
    manager->StartDownloadPPT(1, "doc", 1);
    ASSERT_TRUE(waitUntil([&] { return complete->size() == 1; }, 10000));
    EXPECT_EQ(qosMessages("app_PPT_downloadFileFromURL_writeFailed").size(), 1);
    EXPECT_EQ(qosMessages("app_PPT_download_success").size(), 1);
    EXPECT_EQ(first.paths(), std::vector<std::string> { vendorPath("doc", 1) });
    EXPECT_EQ(second.paths(), std::vector<std::string> { vendorPath("doc", 1) });
    QFile page(PPTDownloadManager::GetPPTName("doc", 1));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    // Bodies depend on the path and not on the host, so the second host's page is compared with
    // the same expected bytes.
    EXPECT_EQ(page.readAll(), pageBody("/slides_pic/doc/slide-1.jpg"));
    // The link must be gone too, or the next attempt would write into the device again.
    EXPECT_FALSE(QFileInfo(cachePath + "/PPT/doc/1").isSymLink());
}

// A first host that sends a page without end, or announces one larger than a picture can be: the page fails
// within the byte bound, nothing large stays on disk, and the second host gives the page.
TEST_F(PPTDownloadTest, ABodyLargerThanAPictureCanBeFailsOverWithinTheBound)
{
    for (const BodyServer::Body kind : { BodyServer::Body::Endless, BodyServer::Body::EndlessDeclared }) {
        SCOPED_TRACE(static_cast<int>(kind));
        BodyServer endless(kind);
        // Replaces the fixture's first host for this round; TearDown() clears the list afterwards.
        DownloadThread::setDefaultSlideHosts({ QString::fromStdString(endless.baseUrl()), second.host() });
        make(NA_CLASS_TYPE_DBY);
        // Each round has its own document, as the page cached by the first round would otherwise
        // be skipped in the second.
        const std::string doc = kind == BodyServer::Body::Endless ? "endless" : "announced";
        manager->StartDownloadPPT(1, QString::fromStdString(doc), 1);
        ASSERT_TRUE(waitUntil([&] { return complete->size() == 1; }, 60000));
        EXPECT_EQ(endless.requests(), 1);
        // The bound is on what the server sent, which includes bytes still on their way when the
        // download broke off, hence the factor of two.
        EXPECT_LT(endless.sent(), 2 * ImageLimits::MaxFileBytes);
        EXPECT_EQ(second.paths().back(), vendorPath(doc, 1));
        EXPECT_EQ(errors->size(), 0);
        qint64 stored = 0;
        for (const QFileInfo& file : QDir(cachePath + "/PPT/" + QString::fromStdString(doc)).entryInfoList(QDir::Files))
            stored += file.size();
        // Adds up all files in the folder: a total of exactly one page means that no partial file
        // was left next to it.
        EXPECT_EQ(stored, pageBody(vendorPath(doc, 1)).size());
        // The server lives inside the loop body and the manager outside it, so the manager has to
        // end before the server does.
        manager.reset();
    }
}

TEST_F(PPTDownloadTest, OwnLineStopsAfterAsManyFailuresAsHosts)
{
    make(NA_CLASS_TYPE_OWN);
    first.failing = { "*" };
    manager->StartDownloadPPT(2, "doc", 4);
    ASSERT_TRUE(waitUntil([&] { return errors->size() == 1; }, 10000));
    waitUntil([] { return false; }, 200);
    // Two hosts are configured, so two failures are allowed, but the own line has one host to ask
    // and tries it twice. Pages 3 and 4 are not attempted.
    EXPECT_EQ(first.paths(), (std::vector<std::string> { "/doc/slide-2.jpg", "/doc/slide-2.jpg" }));
    EXPECT_TRUE(second.paths().empty());
    EXPECT_EQ(errors->size(), 1);
}

TEST_F(PPTDownloadTest, AnUnwritablePageFileCountsAsHostFailures)
{
    make(NA_CLASS_TYPE_DBY);
    // A folder cannot be opened for writing, so the attempt fails before a request is sent.
    QDir().mkpath(cachePath + "/PPT/doc/1"); // the temporary file's name is taken by a folder
    manager->StartDownloadPPT(1, "doc", 2);
    ASSERT_TRUE(waitUntil([&] { return errors->size() == 1; }, 5000));
    waitUntil([] { return false; }, 200);
    EXPECT_EQ(errors->size(), 1);
    // One failed opening for each of the two hosts; then the error is raised and page 2 is not
    // tried.
    EXPECT_EQ(qosMessages("app_PPT_downloadFileFromURL_fileNotOpen").size(), 2);
    EXPECT_TRUE(first.paths().empty());
    EXPECT_TRUE(second.paths().empty());
}

TEST(PPTDownloadManagerDelete, RemovesEverythingBelowButNeverFollowsALink)
{
    TempHome home;
    const QString root = home.path() + "/PPT";
    const QString outside = home.path() + "/outside";
    QDir().mkpath(root + "/doc/nested/.deep");
    QDir().mkpath(outside);
    for (const QString& name :
        { root + "/.hidden", root + "/doc/1.jpg", root + "/doc/nested/.deep/x", outside + "/keep" }) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // A link to a folder is the dangerous case: a recursive delete that entered it would remove
    // the file kept outside.
    ASSERT_TRUE(QFile::link(outside, root + "/doc/link"));

    PPTDownloadManager::DeleteDirectory(root);

    EXPECT_TRUE(QFileInfo(root).isDir());
    // Hidden and System are needed to list dot files and dangling links, which a plain listing
    // would leave out and so report the folder as empty.
    EXPECT_TRUE(QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(outside + "/keep"));
}

} // namespace

TEST(DownloadThreadHosts, PlainHttpOnlyForLoopbackHosts)
{
    // A bare name gets https and plain http is raised to https, except for the three loopback
    // forms, which keep http and their port.
    const std::vector<std::pair<QString, QString>> cases = {
        { "slides.example", "https://slides.example" },
        { "https://slides.example", "https://slides.example" },
        { "http://slides.example", "https://slides.example" },
        { "http://127.0.0.1:8080", "http://127.0.0.1:8080" },
        { "http://localhost:8080", "http://localhost:8080" },
        { "http://[::1]:8080", "http://[::1]:8080" },
    };
    for (const auto& [host, origin] : cases)
        EXPECT_EQ(DownloadThread::hostOrigin(host), origin) << host.toStdString();
}
