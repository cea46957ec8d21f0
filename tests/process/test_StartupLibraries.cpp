// The real main program on WebKit reaches its first drawn page without the libraries it loads only on first use.
#include "LocalServer.h"
#include "ProcessTestUtil.h"
#include "TempHome.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace processtest;

// Serves a small page from a local server, starts the main program on it and, once the output
// carries the line for that page, reads the process's memory map to show that the sound libraries
// are not loaded yet.
TEST(StartupLibraries, FirstDrawnPageHasNoSoundLibrariesMapped)
{
    const char* display = std::getenv("LUMO_TEST_DISPLAY");
    if (!display || !*display)
        GTEST_SKIP() << "no private X server (scripts/test starts one)";
    LocalServer server;
    server.setReply("GET", "/", { 200, "<html><body>start</body></html>", { { "Content-Type", "text/html" } } });
    ASSERT_TRUE(server.start());
    const std::string start = server.baseUrl() + "/";

    TempHome home;
    QProcess program;
    program.setProcessEnvironment(webKitClientEnvironment(display, QString::fromStdString(start)));
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(mainProgram(), QStringList());
    ASSERT_TRUE(program.waitForStarted(10000));
    QByteArray output;
    const QByteArray shown = "--- \"" + QByteArray::fromStdString(start) + "\"";
    EXPECT_TRUE(waitFor(
        [&] {
            program.waitForReadyRead(20);
            output += program.readAll();
            return output.contains(shown);
        },
        30000))
        << output.toStdString();
    // The map has to be read while the program still runs, because its /proc entry goes away with
    // the process.
    const QByteArray maps = readFile(QStringLiteral("/proc/%1/maps").arg(program.processId()));
    // A library that must be present guards the two absences below, which an empty map would also
    // satisfy.
    EXPECT_TRUE(maps.contains("libQt5Widgets")) << "the maps were read";
    EXPECT_FALSE(maps.contains("libQt5Multimedia"));
    EXPECT_FALSE(maps.contains("LumoVenxo Sound.so"));
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(20000));
}
