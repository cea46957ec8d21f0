// The real main program on WebKit starts its start page while it builds its window: the page is fetched once, its
// bridge talks to the main program both ways, and its load reaches the window.
#include "LocalServer.h"
#include "ProcessTestUtil.h"
#include "TempHome.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace processtest;

// Signs in through the main program and tells the server what the main program's cookies then say.
const char kStartPage[] = R"HTML(<html><head><title>start</title><script>
NaBridge.setCookie("studentId", "700001", 7, function () {
  NaBridge.getCookie(function (c) { new Image().src = "/answered?studentId=" + (c.studentId || ""); });
});
</script></head><body></body></html>)HTML";

std::string targets(const LocalServer& server)
{
    std::string all;
    for (const LocalServer::Request& r : server.requests())
        all += r.target + " ";
    return all;
}

} // namespace

TEST(StartPage, IsFetchedOnceTalksToTheMainProgramAndReachesTheWindow)
{
    const char* display = std::getenv("LUMO_TEST_DISPLAY");
    if (!display || !*display)
        GTEST_SKIP() << "no private X server (scripts/test starts one)";
    LocalServer server;
    server.setReply("GET", "/", { 200, kStartPage, { { "Content-Type", "text/html" } } });
    server.setReply("GET", "/answered", { 200, "", { { "Content-Type", "image/gif" } } });
    ASSERT_TRUE(server.start());
    const std::string start = server.baseUrl() + "/";

    TempHome home;
    QProcessEnvironment env = schoolStartEnvironment(home.path(), QString::fromStdString(start), display);
    ASSERT_FALSE(env.isEmpty());
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    QByteArray output;
    program.start(mainProgram(), QStringList());
    ASSERT_TRUE(program.waitForStarted(10000));
    const QByteArray shown = "--- \"" + QByteArray::fromStdString(start) + "\"";
    EXPECT_TRUE(waitFor(
        [&] {
            program.waitForReadyRead(20);
            output += program.readAll();
            return output.contains(shown) && requestsOf(server, "/answered?studentId=700001") == 1;
        },
        30000))
        << targets(server) << output.toStdString();
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(requestsOf(server, "/"), 1) << targets(server);
}
