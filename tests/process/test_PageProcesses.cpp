// The main program's page processes end with it, however it ends: WebKit's web and network processes (on an X11
// display), and the script host's helper.
#include "LocalServer.h"
#include "ProcessTestUtil.h"
#include "TempHome.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

namespace {

using namespace processtest;

// The page processes among the children of pid: WebKit's, or the helper program.
QList<qint64> pageProcessesOf(qint64 pid)
{
    QList<qint64> found;
    for (qint64 child : childrenOf(pid)) {
        const QString exe = QFile::symLinkTarget(QString("/proc/%1/exe").arg(child));
        if (exe.contains("WebKitWebProcess") || exe.contains("WebKitNetworkProcess")
            || exe.endsWith("/LumoVenxo Helper"))
            found << child;
    }
    return found;
}

} // namespace

TEST(PageProcesses, EndWithTheMainProgramOnQuitTerminateAndKill)
{
    const char* display = std::getenv("LUMO_TEST_DISPLAY");
    if (!display || !*display)
        GTEST_SKIP() << "no private X server (scripts/test starts one)";
    LocalServer server;
    server.setReply("GET", "/", { 200, "<title>Start</title><h1>Start</h1>", { { "Content-Type", "text/html" } } });
    ASSERT_TRUE(server.start());
    // A port nothing listens on: the view shows the load error.
    std::string unreachable;
    {
        LocalServer closed;
        ASSERT_TRUE(closed.start());
        unreachable = closed.baseUrl() + "/";
    }
    const struct
    {
        const char* how;
        const char* engine;
        int signal;
        int processes;
        std::string start;
    } cases[] = {
        { "quit request", "webkit", SIGINT, 2, server.baseUrl() + "/" },
        { "terminate", "webkit", SIGTERM, 2, server.baseUrl() + "/" },
        { "kill", "webkit", SIGKILL, 2, server.baseUrl() + "/" },
        { "script host, kill", "script", SIGKILL, 1, server.baseUrl() + "/" },
        { "quit request on a load error", "webkit", SIGINT, 2, unreachable },
        { "terminate on a load error", "webkit", SIGTERM, 2, unreachable },
    };
    for (const auto& c : cases) {
        TempHome home;
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY", display);
        env.insert("LUMO_BROWSER_ENGINE", c.engine);
        env.insert("LUMO_START_URL", QString::fromStdString(c.start));
        const bool loadError = c.start == unreachable;
        if (loadError) {
            // The load reports reach the page that could not be loaded before the end (a quit then used to end
            // the program through an X error of the web view's window, gone with ours).
            env.insert("LUMO_SYSTEM_INFO_MS", "200");
            env.insert("LUMO_LOG_FLUSH_MS", "100");
        }
        program.setProcessEnvironment(env);
        program.setStandardOutputFile(QProcess::nullDevice());
        program.setStandardErrorFile(QProcess::nullDevice());
        program.start(mainProgram(), QStringList());
        ASSERT_TRUE(program.waitForStarted(10000));
        QList<qint64> web;
        ASSERT_TRUE(waitFor(
            [&] {
                web = pageProcessesOf(program.processId());
                return web.size() >= c.processes;
            },
            30000))
            << c.how << ": no page process";
        if (loadError) {
            ASSERT_TRUE(waitFor([&] { return logText(home.logFolder()).count("systemInfoCallBack") >= 3; }, 20000))
                << c.how;
        }
        ::kill(static_cast<pid_t>(program.processId()), c.signal);
        ASSERT_TRUE(program.waitForFinished(20000)) << c.how;
        if (c.signal != SIGKILL) {
            // A quit or terminate runs the whole shut-down: no X error ends the program on the way.
            EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << c.how;
            EXPECT_EQ(program.exitCode(), 0) << c.how;
        }
        for (qint64 pid : web)
            EXPECT_TRUE(waitFor([&] { return !alive(pid); }, 10000)) << c.how << ": process " << pid << " is left";
    }
}
