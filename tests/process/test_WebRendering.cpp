// How the real main program's web views draw on the suite's X server, whose only OpenGL is Mesa's software
// renderer: in software, unless the GPU is asked for; the GPU switch off always draws in software. The web process
// shows it: a page drawing a moving canvas makes Mesa's llvmpipe threads in it only when it composites with OpenGL.
#include "LocalServer.h"
#include "ProcessTestUtil.h"
#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace processtest;

const char kMovingPage[] = R"HTML(<title>moving</title><canvas id="c" width="640" height="360"></canvas><script>
var c = document.getElementById("c").getContext("2d"), n = 0;
function draw() {
  c.fillStyle = "hsl(" + (n++ % 360) + ",80%,50%)";
  c.fillRect(0, 0, 640, 360);
  c.putImageData(c.createImageData(320, 180), n % 320, 0);
  requestAnimationFrame(draw);
}
draw();
</script>)HTML";

qint64 webProcessOf(qint64 pid)
{
    for (qint64 child : childrenOf(pid)) {
        if (QFile::symLinkTarget(QString("/proc/%1/exe").arg(child)).contains("WebKitWebProcess"))
            return child;
    }
    return 0;
}

int llvmpipeThreads(qint64 pid)
{
    int n = 0;
    for (const QString& tid : QDir(QString("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (readFile(QString("/proc/%1/task/%2/comm").arg(pid).arg(tid)).startsWith("llvmpipe"))
            ++n;
    }
    return n;
}

} // namespace

TEST(WebRendering, SoftwareOpenGlDrawsInSoftwareUnlessTheGpuIsAskedFor)
{
    const char* display = std::getenv("LUMO_TEST_DISPLAY");
    if (!display || !*display)
        GTEST_SKIP() << "no private X server (scripts/test starts one)";
    LocalServer server;
    server.setReply("GET", "/", { 200, kMovingPage, { { "Content-Type", "text/html" } } });
    ASSERT_TRUE(server.start());
    const struct
    {
        const char* how;
        const char* forced; // LUMO_WEB_RENDERING, or null
        bool gpuSwitch;
        const char* line; // the log line's start
        bool openGl; // the web process composites with OpenGL
    } cases[] = {
        { "the machine's choice", nullptr, true, "web rendering: ", false },
        { "the GPU asked for", "gpu", true, "web rendering: gpu (LUMO_WEB_RENDERING)", true },
        { "the GPU switch off", nullptr, false, "web rendering: software (the GPU switch is off)", false },
    };
    // The thread check needs Mesa's llvmpipe as the display's renderer (as on Xvfb), which the first case tells.
    bool llvmpipe = false;
    for (const auto& c : cases) {
        TempHome home;
        if (!c.gpuSwitch) {
            QJsonObject settings;
            settings.insert("enableGPU", false);
            ASSERT_TRUE(writeFile(
                home.appSupport() + "/LuMoVenxo/Partitions/brenzo/config.json", QJsonDocument(settings).toJson()));
        }
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY", display);
        env.insert("LUMO_BROWSER_ENGINE", "webkit");
        env.insert("LUMO_START_URL", QString::fromStdString(server.baseUrl() + "/"));
        env.insert("LUMO_LOG_FLUSH_MS", "100");
        env.remove("LUMO_WEB_RENDERING");
        if (c.forced)
            env.insert("LUMO_WEB_RENDERING", c.forced);
        program.setProcessEnvironment(env);
        program.setStandardOutputFile(QProcess::nullDevice());
        program.setStandardErrorFile(QProcess::nullDevice());
        program.start(mainProgram(), QStringList());
        ASSERT_TRUE(program.waitForStarted(10000));
        const QRegularExpression chosen("web rendering: [^\n]*");
        QString line;
        EXPECT_TRUE(waitFor(
            [&] {
                line = chosen.match(logText(home.logFolder())).captured(0);
                return !line.isEmpty();
            },
            30000))
            << c.how << ": no rendering line";
        EXPECT_TRUE(line.startsWith(QLatin1String(c.line))) << c.how << ": " << line.toStdString();
        qint64 web = 0;
        EXPECT_TRUE(waitFor([&] { return (web = webProcessOf(program.processId())) != 0; }, 30000)) << c.how;
        if (&c == &cases[0]) {
            llvmpipe = line.contains(QLatin1String("llvmpipe"));
            EXPECT_TRUE(!llvmpipe || line.startsWith(QLatin1String("web rendering: software (OpenGL renderer")))
                << line.toStdString();
        }
        // Mesa starts its threads with the first OpenGL drawing; the page draws at every frame.
        if (web && llvmpipe && c.openGl) {
            EXPECT_TRUE(waitFor([&] { return llvmpipeThreads(web) > 0; }, 20000)) << c.how;
        } else if (web && llvmpipe) {
            QThread::msleep(3000);
            EXPECT_EQ(llvmpipeThreads(web), 0) << c.how;
        }
        program.terminate();
        ASSERT_TRUE(program.waitForFinished(20000)) << c.how;
    }
}
