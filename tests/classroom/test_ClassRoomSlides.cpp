/*
 * Sends slide events to a classroom and checks which page the slide area shows, what stays in the
 * cache folder and how often the slide host is asked. A page found whole in the cache is shown at
 * once; otherwise it is fetched from a local HTTPS server, whose answer the tests change while
 * they run. Fetches end later, so tests wait for the slide's file name or the reload button before
 * they compare request counts. The hosts and certificates are static settings of the download
 * thread, set before each test and cleared after it.
 */
#include "BodyServer.h"
#include "ClassRoomFixture.h"
#include "CustomNoPPTWidget.h"
#include "CustomPPTWidget.h"
#include "DisplayPPTInfoEvent.h"
#include "DownloadThread.h"
#include "GuiPace.h"
#include "LocalServer.h"
#include "PPTDownloadManager.h"
#include "PPTDrawLineEvent.h"
#include "TestPictures.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>

#include <mutex>

using signallingtest::qosMessages;
using signallingtest::waitUntil;

namespace {

class ClassRoomSlides : public ClassRoomFixture
{
protected:
    void SetUp() override
    {
        ClassRoomFixture::SetUp();
        ASSERT_TRUE(server.start());
        // The answer is read at the time of each request, so a test can change it between two
        // fetches. The lock is needed because the server may answer while the test replaces the
        // body.
        server.setHandler("GET", "*", [this](const LocalServer::Request&) {
            LocalServer::Reply reply;
            reply.status = failing ? 500 : 200;
            std::lock_guard<std::mutex> lock(bodyMutex);
            reply.body = body;
            return reply;
        });
        // The server's certificate is its own, so without this the download thread would refuse
        // the HTTPS connection.
        DownloadThread::setExtraCaCertificates({ QString::fromStdString(server.caCertPath()) });
        DownloadThread::setDefaultSlideHosts({ QString::fromStdString(server.baseUrl()) });
        room->setLineType(NA_CLASS_TYPE_DBY);
    }
    void TearDown() override
    {
        ClassRoomFixture::TearDown();
        DownloadThread::setDefaultSlideHosts({});
        DownloadThread::setExtraCaCertificates({});
    }
    // sendEvent returns after the room has handled the event. A cached page can therefore be
    // checked right away, while a page that must be fetched needs a wait.
    void display(const QString& docId, int page, int count)
    {
        DisplayPPTInfoEvent event;
        event.slide.docId = docId;
        event.slide.pageIndex = page;
        event.slide.slideCount = count;
        QApplication::sendEvent(room.get(), &event);
    }
    void cache(const QString& docId, int page) { cache(docId, page, picture()); }
    // Writes to the path that GetPPTName gives, the same one the room looks up, so the bytes pass
    // for a page downloaded earlier, whether they are a picture or not.
    void cache(const QString& docId, int page, const QByteArray& bytes)
    {
        QDir().mkpath(cachePath + "/PPT/" + docId);
        QFile file(PPTDownloadManager::GetPPTName(docId, page));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A small slide of one colour.
    static QByteArray picture() { return pictureBytes(160, 120, QColor(0, 190, 0), "JPG"); }
    void serve(const QByteArray& bytes)
    {
        std::lock_guard<std::mutex> lock(bodyMutex);
        body = bytes.toStdString();
    }
    // The slide page as it paints; true when its middle shows the served green.
    bool showsGreenSlide()
    {
        // JPEG and scaling shift colours a little, so the served (0, 190, 0) is matched by limits
        // and not exactly. The limit on red rules out white and light grey, whose green is high as
        // well.
        const QColor middle = form()->PPTWidget->grab().toImage().pixel(
            form()->PPTWidget->width() / 2, form()->PPTWidget->height() / 2);
        return middle.green() > 150 && middle.red() < 80;
    }
    QWidget* current() const { return form()->stackedPPTWidget->currentWidget(); }

    LocalServer server { LocalServer::Scheme::Https };
    std::atomic<bool> failing { false };
    std::mutex bodyMutex;
    std::string body = picture().toStdString();
};

TEST_F(ClassRoomSlides, ACachedPageUnderTheProjectPictureOnlyUpdatesTheSlidePage)
{
    cache("doc", 2);
    room->setProjectDemoShowingForTests(true);
    form()->stackedPPTWidget->setCurrentWidget(form()->PPTProjectDemo);
    // Puts a line on the slide first; without it the check for no lines would hold even if the
    // page change cleared nothing.
    form()->PPTWidget->PaintOnPPT(true, { { 1, 1 }, { 5, 5 } });

    display("doc", 2, 4);

    EXPECT_EQ(form()->PPTWidget->pptName(), PPTDownloadManager::GetPPTName("doc", 2));
    EXPECT_TRUE(form()->PPTWidget->lines().isEmpty());
    EXPECT_EQ(current(), form()->PPTProjectDemo);
    EXPECT_EQ(qosMessages("app_PPT_Exist"), QStringList { "docId: doc, slideCount: 4, pageIndex: 2" });
    EXPECT_TRUE(server.requests().empty());
}

// The second event arrives while the first page may still be loading, and the page asked for last
// has to win whatever order the downloads end in.
TEST_F(ClassRoomSlides, OfTwoUncachedPagesOnlyTheSecondIsShown)
{
    display("doc", 1, 2);
    EXPECT_EQ(current(), form()->noPPTWidget);
    EXPECT_EQ(form()->noPPTWidget->m_loadingLabel->text(), QString("课件加载中..."));
    display("doc", 2, 2);
    const QString second = PPTDownloadManager::GetPPTName("doc", 2);
    ASSERT_TRUE(waitUntil([&] { return form()->PPTWidget->pptName() == second; }, 10000));
    EXPECT_EQ(current(), form()->PPTWidget);

    // A late completion of the first page changes nothing.
    room->slideManager()->signal_ManagerDownloadComplete(2, "doc", 2, PPTDownloadManager::GetPPTName("doc", 1));
    EXPECT_EQ(form()->PPTWidget->pptName(), second);
}

TEST_F(ClassRoomSlides, AFailureShowsTheReloadButtonAndTheReloadStartsAgainFromThatPage)
{
    failing = true;
    display("doc", 1, 1);
    // Switched by hand away from the page with the reload button, so that the later check can show
    // that a failure leaves the current page alone.
    form()->stackedPPTWidget->setCurrentWidget(form()->PPTWidget);
    ASSERT_TRUE(waitUntil([&] { return form()->noPPTWidget->m_reloadButton->isEnabled(); }, 10000));
    EXPECT_EQ(form()->noPPTWidget->m_errorLabel->text(), QString("课件加载失败"));
    EXPECT_EQ(current(), form()->PPTWidget); // the failure does not switch the page
    // The failed page may have been asked for more than once, so the count is taken here and the
    // reload is measured against it: exactly one more request.
    const std::size_t before = server.requests().size();
    EXPECT_FALSE(QFileInfo::exists(cachePath + "/PPT/doc/1")); // a failed page leaves no file

    failing = false;
    form()->noPPTWidget->m_reloadButton->click();
    // isVisibleTo tells whether the button itself was hidden, even when the window around it is
    // not on screen.
    EXPECT_FALSE(form()->noPPTWidget->m_reloadButton->isVisibleTo(form()->noPPTWidget));
    ASSERT_TRUE(
        waitUntil([&] { return form()->PPTWidget->pptName() == PPTDownloadManager::GetPPTName("doc", 1); }, 10000));
    EXPECT_EQ(server.requests().size(), before + 1);
}

// A file being there is not enough for a page to count as cached. 4096 bytes of x and an empty
// file must each cost one request, and the stored file must afterwards hold exactly the served
// bytes.
TEST_F(ClassRoomSlides, ATornOrForeignCachedPageIsFetchedAgainAndShown)
{
    struct Case
    {
        const char* name;
        QByteArray bytes;
    };
    room->resize(1280, 800);
    for (const Case& c : { Case { "garbage", QByteArray(4096, 'x') }, Case { "empty", QByteArray() } }) {
        SCOPED_TRACE(c.name);
        const QString doc = c.name;
        cache(doc, 1, c.bytes);
        const std::size_t before = server.requests().size();
        display(doc, 1, 1);
        const QString name = PPTDownloadManager::GetPPTName(doc, 1);
        ASSERT_TRUE(waitUntil([&] { return form()->PPTWidget->pptName() == name; }, 10000));
        EXPECT_EQ(current(), form()->PPTWidget);
        EXPECT_EQ(server.requests().size(), before + 1);
        EXPECT_TRUE(showsGreenSlide());
        EXPECT_FALSE(form()->PPTWidget->slideFailed());
        QFile stored(name);
        ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
        EXPECT_EQ(stored.readAll(), picture());
    }
}

// A 12000 x 12000 picture of a few kilobytes from the slide host: the page fails without being decoded, shows its
// failed state while the GUI thread keeps its pace, and the reload fetches the page again.
TEST_F(ClassRoomSlides, AHugeSlideShowsTheFailedStateAndTheReloadFetchesItAgain)
{
    // Decoded at four bytes per pixel this picture would take 576 million bytes, so its size has
    // to be judged without decoding it.
    serve(hugePng(12000, 12000));
    room->resize(1280, 800);
    const QString name = PPTDownloadManager::GetPPTName("doc", 1);
    display("doc", 1, 1);

    // A timer of the GUI thread keeps firing within its interval while the page is fetched and repainted.
    GuiPace pace;
    // Runs for at least 400 ms and until the reload button can be used, with 10 seconds as the
    // limit. The grab repaints the room in each round, so slow work in a paint would show up as a
    // gap of the timer.
    while (pace.elapsed() < 400 || !form()->noPPTWidget->m_reloadButton->isEnabled()) {
        ASSERT_LT(pace.elapsed(), 10000);
        room->grab();
        QCoreApplication::processEvents();
    }
    EXPECT_LT(pace.worstGap(), 200);

    EXPECT_EQ(current(), form()->noPPTWidget);
    EXPECT_EQ(form()->noPPTWidget->m_errorLabel->text(), QString("课件加载失败"));
    EXPECT_FALSE(QFileInfo::exists(name)) << "a page that cannot be shown is not kept";
    EXPECT_EQ(qosMessages("app_PPT_downloadFileFromURL_notWhole").size(), 1);
    if (qEnvironmentVariableIsSet("LUMO_SHOTS_DIR"))
        room->grab().save(qEnvironmentVariable("LUMO_SHOTS_DIR") + "/classroom_huge_slide_failed.png");

    serve(picture());
    const std::size_t before = server.requests().size();
    form()->noPPTWidget->m_reloadButton->click();
    ASSERT_TRUE(waitUntil([&] { return current() == form()->PPTWidget; }, 10000));
    EXPECT_EQ(server.requests().size(), before + 1);
    EXPECT_TRUE(showsGreenSlide());
}

// A JPEG cut after its header (served with its own length, or shorter than the length it declares) from the first
// slide host: the page is not kept, the second host is asked, and the slide shows whole, down to its last rows.
TEST_F(ClassRoomSlides, ACutPictureIsFetchedAgainAndShownWhole)
{
    const QByteArray whole = pictureBytes(640, 480, QColor(0, 190, 0), "JPG");
    serve(whole);
    room->resize(1280, 800);
    struct Case
    {
        const char* doc;
        BodyServer::Body body;
        QByteArray bytes;
    };
    // The first case keeps three fifths of the file, for example 6000 of 10000 bytes, with a
    // matching length, so only the picture data gives it away. In the second the received length
    // falls short of the declared one.
    for (const Case& c : { Case { "cut", BodyServer::Body::Exact, whole.left(whole.size() * 3 / 5) },
             Case { "short", BodyServer::Body::CutShort, whole } }) {
        SCOPED_TRACE(c.doc);
        BodyServer torn(c.body, c.bytes.toStdString());
        // A new slide loop, which starts at the first host.
        room->releaseSlideCache(false);
        DownloadThread::setDefaultSlideHosts(
            { QString::fromStdString(torn.baseUrl()), QString::fromStdString(server.baseUrl()) });
        const std::size_t before = server.requests().size();
        display(c.doc, 1, 1);
        const QString name = PPTDownloadManager::GetPPTName(c.doc, 1);
        ASSERT_TRUE(waitUntil([&] { return form()->PPTWidget->pptName() == name; }, 10000));
        // One request at each host: the damaged answer is not asked for again at the first, and
        // the second delivers at once.
        EXPECT_EQ(torn.requests(), 1);
        EXPECT_EQ(server.requests().size(), before + 1);
        EXPECT_EQ(current(), form()->PPTWidget);
        QFile stored(name);
        ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
        EXPECT_EQ(stored.readAll(), whole);
        // The slide's last rows are the served green, not the grey of a picture cut short.
        const QImage shown = form()->PPTWidget->grab().toImage();
        const QSize area = form()->PPTWidget->pptSize();
        // The slide keeps its shape within the page, so its real rectangle is computed first.
        // Reading four pixels above its lower edge avoids colours blended with the background.
        const QRect slide = CustomPPTWidget::pictureRect(name, area.width(), area.height());
        const QColor bottom = shown.pixel(slide.center().x(), slide.bottom() - 4);
        EXPECT_TRUE(bottom.green() > 150 && bottom.red() < 80) << bottom.name().toStdString();
        EXPECT_FALSE(form()->PPTWidget->slideFailed());
    }
}

// An empty id and one that climbs out of the cache folder are refused alike, before a download
// manager is even made. Were ../x used, its folder would end up beside PPT, as x in the cache
// folder.
TEST_F(ClassRoomSlides, MissingOrUnsafeIdsAndDrawAndClearEvents)
{
    display("", 1, 3);
    display("../x", 1, 3);
    EXPECT_EQ(qosMessages("app_PPT"), (QStringList { "docId_isNull", "docId_isNull" }));
    EXPECT_EQ(room->slideManager(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(cachePath + "/x"));

    // An event without points still adds a line, which is empty but marked as received.
    PPTDrawLineEvent empty;
    empty.flag = true;
    QApplication::sendEvent(room.get(), &empty);
    ASSERT_EQ(form()->PPTWidget->lines().size(), 1);
    EXPECT_TRUE(form()->PPTWidget->lines().first().points.isEmpty());
    EXPECT_TRUE(form()->PPTWidget->lines().first().received);

    // A bare event with this type number is enough to clear the lines; it carries no data.
    QEvent clear(static_cast<QEvent::Type>(9003));
    QApplication::sendEvent(room.get(), &clear);
    EXPECT_TRUE(form()->PPTWidget->lines().isEmpty());
    EXPECT_EQ(qosMessages("app_PPT").last(), QString("ClearEvent"));
}

// The page is cached first, so the manager exists without a download having to finish. Destroying
// the room empties the PPT folder but keeps the folder itself; hidden files are counted, while the
// two dot entries are left out.
TEST_F(ClassRoomSlides, TheScreenRemovesTheSlideCacheWhenItGoes)
{
    cache("doc", 1);
    display("doc", 1, 1);
    ASSERT_NE(room->slideManager(), nullptr);
    room.reset();
    EXPECT_TRUE(QFileInfo(cachePath + "/PPT").isDir());
    EXPECT_TRUE(QDir(cachePath + "/PPT").isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

} // namespace
