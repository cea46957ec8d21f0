// Full screen of the real main program on an X server of its own: Escape leaves it with the pointer over the page,
// where the key goes to the embedded web view's own window.
#include "LocalServer.h"
#include "ProcessTestUtil.h"
#include "TempHome.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

namespace {

using namespace processtest;

// Where the parts lie on the 1280 x 800 screen: the caption's full-screen button, a point of the caption that only
// the page covers in full screen, and the middle of the page.
const QPoint kFullScreenButton(61, 15);
const QPoint kCaption(300, 10);
const QPoint kPageMiddle(640, 420);

bool pageGreen(QRgb c)
{
    return qGreen(c) > 190 && qRed(c) < 160 && qBlue(c) < 160;
}

class FullScreenEscape : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (QProcess* p : { &client, &xvfb }) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(20000)) {
                    p->kill();
                    p->waitForFinished();
                }
            }
        }
    }

    int run(const QString& program, const QStringList& arguments) { return runOnDisplay(display, program, arguments); }
    QRgb pixel(const QPoint& at)
    {
        const QString path = work.path() + "/grab.png";
        QFile::remove(path);
        if (run("import", { "-window", "root", path }) != 0)
            return 0;
        const QImage image(path);
        if (!image.isNull() && qEnvironmentVariableIsSet("LUMO_SHOTS_DIR"))
            image.save(
                qEnvironmentVariable("LUMO_SHOTS_DIR") + "/fullscreen_escape_" + QString::number(++shots) + ".png");
        return image.isNull() ? 0 : image.pixel(at);
    }

    QTemporaryDir work;
    QProcess xvfb;
    QProcess client;
    QString display;
    int shots = 0;
};

} // namespace

TEST_F(FullScreenEscape, EscapeOverThePageLeavesFullScreen)
{
    // An X server of this test alone: nothing else draws or takes the keyboard.
    xvfb.setProcessChannelMode(QProcess::SeparateChannels);
    xvfb.start("sh", { "-c", "exec Xvfb -displayfd 1 -screen 0 1280x800x24 -nolisten tcp 2>/dev/null" });
    ASSERT_TRUE(xvfb.waitForStarted(5000));
    ASSERT_TRUE(waitFor(
        [&] {
            xvfb.waitForReadyRead(50);
            display = ":" + QString::fromLatin1(xvfb.readAllStandardOutput()).trimmed();
            return display.size() > 1;
        },
        10000));

    LocalServer server;
    server.setReply("GET", "/",
        { 200, "<title>Start</title><body style=\"background:#8c8\"><h1>Start</h1></body>",
            { { "Content-Type", "text/html" } } });
    ASSERT_TRUE(server.start());
    TempHome home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DISPLAY", display);
    env.insert("LUMO_BROWSER_ENGINE", "webkit");
    env.insert("LUMO_START_URL", QString::fromStdString(server.baseUrl() + "/"));
    client.setProcessEnvironment(env);
    client.setStandardOutputFile(QProcess::nullDevice());
    client.setStandardErrorFile(QProcess::nullDevice());
    client.start(mainProgram(), QStringList());
    ASSERT_TRUE(client.waitForStarted(10000));
    ASSERT_TRUE(waitFor([&] { return pageGreen(pixel(kPageMiddle)); }, 60000)) << "the page shows";
    ASSERT_FALSE(pageGreen(pixel(kCaption))) << "the caption shows";

    // Full screen by the caption's button: the page covers the caption's place.
    bool full = false;
    for (int click = 0; click < 3 && !full; ++click) {
        ASSERT_EQ(run("xdotool",
                      { "mousemove", QString::number(kFullScreenButton.x()), QString::number(kFullScreenButton.y()),
                          "click", "1" }),
            0);
        ASSERT_EQ(
            run("xdotool", { "mousemove", QString::number(kPageMiddle.x()), QString::number(kPageMiddle.y()) }), 0);
        full = waitFor([&] { return pageGreen(pixel(kCaption)); }, 5000);
    }
    ASSERT_TRUE(full);

    // Escape with the pointer in the middle of the page: the caption is back.
    ASSERT_EQ(run("xdotool", { "key", "Escape" }), 0);
    EXPECT_TRUE(waitFor([&] { return !pageGreen(pixel(kCaption)); }, 10000)) << "full screen is left";

    ::kill(static_cast<pid_t>(client.processId()), SIGTERM);
    EXPECT_TRUE(client.waitForFinished(20000));
}
