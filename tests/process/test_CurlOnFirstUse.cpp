// libcurl is loaded on its first use: neither the main program nor the web process has it mapped when the start
// page is drawn; the page's first download then loads it into the web process and works, and so does the main
// program's first transfer.
#include "LocalServer.h"
#include "ProcessTestUtil.h"
#include "TempHome.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

using namespace processtest;

// Holds its download until the server answers "/go", then reports the download's result.
const char kStartPage[] = R"HTML(<html><head><title>start</title><script>
fetch("/go").then(function () {
  NaBridge.downloadFile({ url: location.origin + "/file.bin" }, null, function (code) {
    new Image().src = "/done?code=" + code;
  });
});
</script></head><body>start</body></html>)HTML";

// The kernel lists each mapped file by path in /proc/<pid>/maps, so a library loaded at run time
// shows up there just like one linked at start. The bare "libcurl" matches whatever version suffix
// the file name carries.
bool mapsCurl(qint64 pid)
{
    return readFile(QStringLiteral("/proc/%1/maps").arg(pid)).contains("libcurl");
}

// A child counts by the target of its exe link, and the match is on part of the path, so the
// folder WebKit is installed in does not matter. The list is a snapshot: a process started later
// needs a new call.
QList<qint64> webProcessesOf(qint64 pid)
{
    QList<qint64> found;
    for (qint64 child : childrenOf(pid))
        if (QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(child)).contains("WebKitWebProcess"))
            found << child;
    return found;
}

} // namespace

TEST(CurlOnFirstUse, NotMappedAtTheFirstDrawnPageLoadedByTheFirstDownload)
{
    // An empty value is treated like an unset one: both skip the test, since the client has
    // nowhere to draw.
    const char* display = std::getenv("LUMO_TEST_DISPLAY");
    if (!display || !*display)
        GTEST_SKIP() << "no private X server (scripts/test starts one)";
    // Atomic because the "/go" handler polls it while the test body sets it. It stands before the
    // server, so it is destroyed after it and the handler's reference stays valid.
    std::atomic<bool> go { false };
    LocalServer server;
    server.setReply("GET", "/", { 200, kStartPage, { { "Content-Type", "text/html" } } });
    // Holding this reply holds the page's download, which gives the test time to look at the
    // processes before any transfer. The 60 second limit lets the handler return even when a
    // failed assertion leaves the test before go is set.
    server.setHandler("GET", "/go", [&](const LocalServer::Request&) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!go && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return LocalServer::Reply { 200, "go", { { "Content-Type", "text/plain" } } };
    });
    server.setReply("GET", "/file.bin", { 200, "payload", {} });
    // The result code is part of the path, so a failed download asks for another path, such as
    // "/done?code=7", and the wait for this one runs out.
    server.setReply("GET", "/done?code=0", { 200, "", { { "Content-Type", "image/gif" } } });
    ASSERT_TRUE(server.start());
    const std::string start = server.baseUrl() + "/";

    TempHome home;
    QProcessEnvironment env = schoolStartEnvironment(home.path(), QString::fromStdString(start), display);
    ASSERT_FALSE(env.isEmpty());
    QProcess program;
    // The emergency entry's switch poll is a transfer of its own, started with the main window on its own thread.
    env.insert("LUMO_ENABLE_MVP", "0");
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    QByteArray output;
    program.start(mainProgram(), QStringList());
    ASSERT_TRUE(program.waitForStarted(10000));
    const QByteArray shown = "--- \"" + QByteArray::fromStdString(start) + "\"";
    // Waits up to 20 ms for output, which also paces the polling, then drains it. Without an event
    // loop these calls are what move the data, and an undrained pipe could fill up and block the
    // program.
    const auto read = [&] {
        program.waitForReadyRead(20);
        output += program.readAll();
    };
    // EXPECT, not ASSERT: after a timeout the test still goes on to release "/go" and to end the
    // program itself.
    EXPECT_TRUE(waitFor(
        [&] {
            read();
            return output.contains(shown);
        },
        30000))
        << output.toStdString();
    QList<qint64> web = webProcessesOf(program.processId());
    // With no web process the loop below would check nothing and pass, so an empty list has to
    // fail here.
    EXPECT_FALSE(web.isEmpty());
    EXPECT_FALSE(mapsCurl(program.processId())) << "the main program at its first drawn page";
    for (qint64 pid : web)
        EXPECT_FALSE(mapsCurl(pid)) << "web process " << pid << " at the first drawn page";

    go = true;
    EXPECT_TRUE(waitFor(
        [&] {
            read();
            return requestsOf(server, "/done?code=0") == 1;
        },
        30000))
        << output.toStdString();
    // Listed again, because the set of web processes may have changed since the first look. One of
    // them having libcurl mapped is enough, since the page needs a single process for its
    // download.
    web = webProcessesOf(program.processId());
    EXPECT_TRUE(std::any_of(web.begin(), web.end(), mapsCurl)) << "the web process after its download";
    EXPECT_FALSE(mapsCurl(program.processId())) << "nothing asked the main program for a transfer";
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(20000));
    // Counted after the program has ended, so a repeated download would show up here as 2.
    EXPECT_EQ(requestsOf(server, "/file.bin"), 1);
}

TEST(CurlOnFirstUse, TheMainProgramsFirstTransferLoadsItAndReachesTheServer)
{
    const char* display = std::getenv("LUMO_TEST_DISPLAY");
    if (!display || !*display)
        GTEST_SKIP() << "no private X server (scripts/test starts one)";
    LocalServer server;
    server.setReply("GET", "/", { 200, "<title>start</title>start", { { "Content-Type", "text/html" } } });
    ASSERT_TRUE(server.start());
    const std::string start = server.baseUrl() + "/";

    TempHome home;
    QProcessEnvironment env = schoolStartEnvironment(home.path(), QString::fromStdString(start), display);
    ASSERT_FALSE(env.isEmpty());
    // With the switch poll off, it cannot be the transfer that loads libcurl before the update
    // check does.
    env.insert("LUMO_ENABLE_MVP", "0");
    // The update check at the server: the main program's first transfer.
    const QString configPath = env.value("LUMO_RESOURCES_DIR") + "/config.json";
    // The existing settings are read and a single key is replaced, so the rest of the file reaches
    // the program unchanged. This has to happen before the program starts and reads its
    // configuration.
    QJsonObject config = QJsonDocument::fromJson(readFile(configPath)).object();
    config["UpdateHost"] = QString::fromStdString(server.baseUrl());
    ASSERT_TRUE(writeFile(configPath, QJsonDocument(config).toJson()));
    QProcess program;
    program.setProcessEnvironment(env);
    // Nothing here reads the program's output. Sent to the null device, it cannot fill a pipe and
    // stall the program.
    program.setStandardOutputFile(QProcess::nullDevice());
    program.setStandardErrorFile(QProcess::nullDevice());
    program.start(mainProgram(), QStringList());
    ASSERT_TRUE(program.waitForStarted(10000));
    const auto checked = [&] {
        for (const LocalServer::Request& r : server.requests())
            if (r.path == "/update/manifest")
                return true;
        return false;
    };
    EXPECT_TRUE(waitFor(checked, 30000));
    // No further wait is needed: once the server has seen the request, the library that sent it is
    // already mapped.
    EXPECT_TRUE(mapsCurl(program.processId()));
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(20000));
}
