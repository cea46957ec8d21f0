/*
 * Checks the three ways the main window hands things out: a raw RGB marker file announced to the
 * page, a JPG snapshot on the desktop, and addresses passed to the system handler. A tiny fixed
 * picture replaces the screen capture, so bytes and sizes can be compared exactly. The page writes
 * what it receives into its title, which the fixture records for the test to read. The start
 * address and the temporary folder must be set before the base fixture creates the window.
 */
#include "BridgeOriginConfig.h"
#include "MainWindowFixture.h"

#include "CefView.h"
#include "WindowHandler.h"

#include "../support/LocalServer.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMutex>
#include <QRegularExpression>
#include <QUrl>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The page registers for the marker through the bridge and shows what arrives: the bytes and the five ints.
const char kPage[] = R"(<html><head><title>Start</title><script>
NaBridge.LumoVx.CallLumoRegisterCallBack("imageDataCallBack", function (name, buffer, bytes, w, h, x, y) {
    var hex = Array.from(new Uint8Array(buffer)).map(function (b) { return (b < 16 ? "0" : "") + b.toString(16); });
    document.title = ["img", name, hex.join(""), bytes, w, h, x, y].join(":");
});
</script></head><body></body></html>)";

// 3 x 2 pixels, each with its own colour.
QImage tinyPicture()
{
    // Three pixels of three bytes make rows of 9 bytes, which QImage pads to 12. A width of 3
    // therefore reveals padding that slips into the marker.
    QImage image(3, 2, QImage::Format_ARGB32);
    const QRgb colours[6]
        = { qRgb(1, 2, 3), qRgb(4, 5, 6), qRgb(7, 8, 9), qRgb(10, 11, 12), qRgb(13, 14, 15), qRgb(250, 251, 252) };
    // Fills row by row: index 5 lands at column 2, row 1.
    for (int i = 0; i < 6; ++i)
        image.setPixel(i % 3, i / 3, colours[i]);
    return image;
}

} // namespace

class SnapshotMarkerTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        server.setReply("GET", "/page", { 200, kPage, { { "Content-Type", "text/html" } } });
        ASSERT_TRUE(server.start());
        // Needs the address of the running server, so it comes after start().
        bridgeConfig = std::make_unique<BridgeOriginConfig>(server.baseUrl());
        // The main view opens the page with the callback.
        qputenv("LUMO_START_URL", QByteArray::fromStdString(server.baseUrl()) + "/page");
        // The marker lives in the temporary folder: one of this test's own, so parallel tests do not share it.
        m_savedTmp = qgetenv("TMPDIR");
        QDir().mkpath(home.path() + "/tmp");
        qputenv("TMPDIR", (home.path() + "/tmp").toLocal8Bit());
        MainWindowFixture::SetUp();
        window->setCaptureSource([] { return tinyPicture(); });
        // The direct connection stores the title in whichever thread emits it, without waiting for
        // an event loop; the mutex guards it against lastTitle().
        QObject::connect(
            window->mainCefView(), &CefView::setWindowTitle, window->mainCefView(),
            [this](QString t) {
                QMutexLocker lock(&mutex);
                title = t;
            },
            Qt::DirectConnection);
    }
    // The window goes first, while its server and bridge settings still exist; the environment is
    // put back afterwards.
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        bridgeConfig.reset();
        qunsetenv("LUMO_START_URL");
        // An empty saved value is treated as not set, so the variable is removed instead of being
        // left empty.
        if (m_savedTmp.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_savedTmp);
    }

    QByteArray m_savedTmp;

    QString lastTitle()
    {
        QMutexLocker lock(&mutex);
        return title;
    }

    LocalServer server;
    std::unique_ptr<BridgeOriginConfig> bridgeConfig;
    QMutex mutex;
    QString title;
};

TEST_F(SnapshotMarkerTest, CutRectangleScalesThePositionAndKeepsTheGrabSize)
{
    EXPECT_EQ(MainWindow::captureRect(QPoint(100, 50), 2, QSize(2000, 1200)), QRect(200, 100, 2000, 1200));
    // 3 x 1.5 = 4.5 becomes 4 and 5 x 1.5 = 7.5 becomes 7. The size is passed through unscaled, as
    // the grab is already in real pixels.
    EXPECT_EQ(MainWindow::captureRect(QPoint(3, 5), 1.5, QSize(10, 20)), QRect(4, 7, 10, 20)) << "truncated";
}

// Reads the marker from disk first, then checks that the page receives the same bytes, and lastly
// repeats the file check with a picture whose rows have no padding.
TEST_F(SnapshotMarkerTest, MarkerIsRawRgbRowsInAPrivateFolderAndThePageGetsItsPathAndSizes)
{
    // Asked again until the page has loaded and answers.
    window->slot_MakeMarker();

    const QString path = MainWindow::markerFilePath();
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(QFileInfo(path).fileName(), "marker");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // 2 rows of 3 pixels at 3 bytes each: 18 bytes, with no header and no padding.
    const QByteArray expected("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\xfa\xfb\xfc", 18);
    EXPECT_EQ(file.readAll(), expected);
    struct stat st = {};
    // Looks at the folder around the marker: it must be open to its owner alone and belong to the
    // current user.
    ASSERT_EQ(stat(QFile::encodeName(QFileInfo(path).path()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, getuid());

    // After the hex bytes come the byte count 18, width 3, height 2, and the last two numbers, 1
    // and 0, which the page calls x and y.
    const QString call = "img:imageDataCallBack:" + QString::fromLatin1(expected.toHex()) + ":18:3:2:1:0";
    EXPECT_TRUE(waitUntil(
        [&] {
            // The title is compared before another marker is made. Each miss asks again, since a
            // call made before the page has registered its callback leaves no trace in the title.
            if (lastTitle() == call)
                return true;
            window->slot_MakeMarker();
            return false;
        },
        5000))
        << lastTitle().toStdString();

    // Rows of 4 pixels need no padding: they go out as the picture holds them, no more and no less.
    window->setCaptureSource([] { return tinyPicture().scaled(4, 2); });
    window->slot_MakeMarker();
    QFile wide(path);
    ASSERT_TRUE(wide.open(QIODevice::ReadOnly));
    const QImage rgb = tinyPicture().scaled(4, 2).convertToFormat(QImage::Format_RGB888);
    // 2 rows of 4 pixels at 3 bytes are 24 bytes; a row of 12 already ends on a four-byte
    // boundary.
    EXPECT_EQ(wide.readAll(), QByteArray(reinterpret_cast<const char*>(rgb.constBits()), 24));
}

TEST(SnapshotMarkerBytes, RowsOfEveryWidthComeWithoutTheirPadding)
{
    // Rows of 9 and 15 bytes need 3 and 1 bytes of padding; 12 and 4320 need none.
    for (int width : { 3, 4, 5, 1440 }) {
        QImage image(width, 3, QImage::Format_ARGB32);
        QByteArray expected;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < width; ++x) {
                // The colour depends on both x and y, so a shifted or swapped row changes the
                // bytes. The remainders keep each part within 0 to 255.
                const QColor c(x % 256, (x * 7 + y) % 256, (y * 31 + 5) % 256);
                image.setPixelColor(x, y, c);
                expected += char(c.red());
                expected += char(c.green());
                expected += char(c.blue());
            }
        }
        EXPECT_EQ(MainWindow::markerBytes(image), expected) << width;
    }
}

TEST_F(SnapshotMarkerTest, MarkerDoesNotFollowALinkPlantedInItsPlace)
{
    const QString path = MainWindow::markerFilePath();
    ASSERT_FALSE(path.isEmpty());
    const QString victim = QDir(home.path()).filePath("victim");
    QFile v(victim);
    ASSERT_TRUE(v.open(QIODevice::WriteOnly));
    v.write("keep");
    v.close();
    // A link cannot be created where a file already exists, so an earlier marker is cleared away
    // first.
    QFile::remove(path);
    ASSERT_TRUE(QFile::link(victim, path));

    window->slot_MakeMarker();

    ASSERT_TRUE(v.open(QIODevice::ReadOnly));
    EXPECT_EQ(v.readAll(), "keep");
    QFile::remove(path);
}

TEST_F(SnapshotMarkerTest, WithoutMainViewNothingIsWritten)
{
    const QString path = MainWindow::markerFilePath();
    // Clears any earlier marker, so that its absence at the end means something.
    QFile::remove(path);
    window->showNAClassUI("1v1", "c1", "s1", "auth"); // a native class has no main view
    ASSERT_TRUE(waitUntil([this] { return window->mainCefView() == nullptr; }, 3000));
    window->slot_MakeMarker();
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(SnapshotMarkerTest, SnapshotCreatesTheDesktopFolderAndNamesTheFileByTheSecond)
{
    const QString folder = home.desktop() + "/LumoVenxo截图";
    EXPECT_EQ(MainWindow::snapshotFolder(), folder);
    // The folder must be missing at the start, or the test would not show that the snapshot
    // creates it.
    ASSERT_FALSE(QDir(folder).exists());
    window->slot_SnapShot();
    window->slot_SnapShot(); // same second: the same file again, or the next second's
    const QStringList files = QDir(folder).entryList(QDir::Files);
    ASSERT_GE(files.size(), 1);
    ASSERT_LE(files.size(), 2);
    for (const QString& f : files)
        EXPECT_TRUE(QRegularExpression("^LMVX\\d{14}\\.JPG$").match(f).hasMatch()) << f.toStdString();
    QImage shot(QDir(folder).filePath(files.first()), "JPG");
    // JPG is lossy, so the size is compared and not the pixels.
    EXPECT_EQ(shot.size(), QSize(3, 2));
}

// Addresses go to a recording function in place of the real handler. http and https pass whatever
// the case of their letters; file, script and share addresses, a bare path and an empty text do
// not.
TEST_F(SnapshotMarkerTest, OnlyWebAddressesGoToTheSystemHandler)
{
    QList<QUrl> opened;
    window->setUrlOpener([&](const QUrl& u) { opened << u; });
    const struct
    {
        const char* url;
        bool opens;
    } cases[] = {
        { "https://example.com/a?b=1", true },
        { "HTTP://example.com", true },
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "smb://host/share", false },
        { "/Applications/Calculator.app", false },
        { "", false },
    };
    for (const auto& c : cases) {
        // Emptied for each case, so the count is that of a single call.
        opened.clear();
        window->slot_OpenUrl(QString::fromUtf8(c.url));
        EXPECT_EQ(opened.size(), c.opens ? 1 : 0) << c.url;
    }
}

TEST_F(SnapshotMarkerTest, PageRequestsReachTheSlotsQueued)
{
    QList<QUrl> opened;
    window->setUrlOpener([&](const QUrl& u) { opened << u; });
    emit window->mainCefView()->signal_OpenUrl("https://example.com/");
    // Nothing has happened when emit returns; the slot runs once waitUntil() lets the event loop
    // work.
    EXPECT_TRUE(opened.isEmpty()) << "queued";
    EXPECT_TRUE(waitUntil([&] { return opened.size() == 1; }, 1000));
    const QString folder = home.desktop() + "/LumoVenxo截图";
    emit window->mainCefView()->signal_SnapShot();
    // A folder that does not exist yet lists as empty, so the wait also covers its creation.
    EXPECT_TRUE(waitUntil([&] { return !QDir(folder).entryList(QDir::Files).isEmpty(); }, 1000));
}
