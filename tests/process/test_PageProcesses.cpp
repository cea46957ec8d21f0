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
    const struct
    {
        const char* how;
        const char* engine;
        int signal;
        int processes;
    } cases[] = { { "quit request", "webkit", SIGINT, 2 }, { "terminate", "webkit", SIGTERM, 2 },
        { "kill", "webkit", SIGKILL, 2 }, { "script host, kill", "script", SIGKILL, 1 } };
    for (const auto& c : cases) {
        TempHome home;
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY", display);
        env.insert("LUMO_BROWSER_ENGINE", c.engine);
        env.insert("LUMO_START_URL", QString::fromStdString(server.baseUrl() + "/"));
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
        ::kill(static_cast<pid_t>(program.processId()), c.signal);
        ASSERT_TRUE(program.waitForFinished(20000)) << c.how;
        for (qint64 pid : web)
            EXPECT_TRUE(waitFor([&] { return !alive(pid); }, 10000)) << c.how << ": process " << pid << " is left";
    }
}
