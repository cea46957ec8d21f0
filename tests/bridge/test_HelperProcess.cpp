/*
 * Runs the helper program as a renderer through the fixture's channel and directly with other
 * arguments, then judges it from outside. The evidence is its exit code, its log files' names and
 * contents, the crash key file and the analytics events. The last case has a page flood the log
 * with text shaped like entries and checks both the entries and the file sizes.
 */
#include "BridgeFixture.h"

#include "Util.h"

#include <QDir>
#include <QFile>
#include <QProcess>

// The helper program's entry: which starts carry the bridge, how each kind of process names its log.
class HelperProcess : public BridgeFixture
{
protected:
    QStringList logsNamed(const QString& pattern) const
    {
        // Gives bare file names, read afresh at each call, so it can be polled.
        return QDir(home_.logFolder()).entryList({ pattern }, QDir::Files);
    }
};

TEST_F(HelperProcess, RendererWritesItsLogAndTheMachineIdCrashKey)
{
    ASSERT_TRUE(startHelper());
    channel_->createBrowser(1, trustedPage("/p", "<title>up</title>"));
    ASSERT_TRUE(waitForMainLoadEnd());
    EXPECT_TRUE(waitFor([&] { return !logsNamed("RENDER_Log_*.log").isEmpty(); }));
    EXPECT_TRUE(waitFor([&] { return logCount("OnWebKitInitialized") == 1; })) << processLog().toStdString();
    QFile keys(dir_.filePath("renderer.log.crashkeys"));
    ASSERT_TRUE(keys.open(QIODevice::ReadOnly));
    EXPECT_EQ(keys.readAll(), QByteArray::fromStdString("machineId=" + pelto::Util::getMACAddr() + "\n"));
    EXPECT_TRUE(waitFor([&] { return events("cef_render_start", "cef") == 1; }));
}

TEST_F(HelperProcess, OtherTypesRunWithoutBridgeAndTheBrowserStartEndsWithMinusOne)
{
    // "Renderer" and "renderer2" are near misses: the type must match exactly, case included, to
    // count as a renderer. An exit status keeps the low eight bits, so -1 is seen as 255.
    const struct
    {
        QStringList arguments;
        int exitCode;
    } cases[] = {
        { { "--type=Renderer" }, 0 }, { { "--type=gpu-process" }, 0 }, { { "--type=renderer2" }, 0 },
        { {}, 255 }, // -1 as an exit status
    };
    for (const auto& c : cases) {
        QProcess helper;
        helper.start(rendererProgram(), c.arguments);
        ASSERT_TRUE(helper.waitForFinished(10000)) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(helper.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(helper.exitCode(), c.exitCode) << c.arguments.join(' ').toStdString();
    }
    EXPECT_EQ(logsNamed("Other_Log_*.log").size() + logsNamed("BROWSER_Log_*.log").size(), logsNamed("*.log").size());
    EXPECT_FALSE(logsNamed("Other_Log_*.log").isEmpty());
    EXPECT_TRUE(logsNamed("RENDER_Log_*.log").isEmpty());
    EXPECT_EQ(events("cef_render_start"), 0) << "no renderer object outside renderers";
}

TEST_F(HelperProcess, APageFloodingTheLogWithLineBreaksForgesNoEntryAndStaysUnderTheCap)
{
    const qint64 cap = 400000;
    qputenv("LUMO_LOG_MAX_BYTES", QByteArray::number(cap));
    qputenv("LUMO_LOG_ECHO", "0");
    ASSERT_TRUE(startHelper());
    // The running helper has its own copy of the environment, so resetting it here leaves the
    // helper's cap and echo as they were at its start.
    qputenv("LUMO_LOG_ECHO", "1");
    qunsetenv("LUMO_LOG_MAX_BYTES");
    // Here \\r reaches the script as an escape and becomes a real carriage return; in the checks
    // below the same \\r is a backslash and an r, the form the log must show. The 60000 short
    // commands alone carry over 3.8 million characters. The timer can fire only after the loop
    // ends, so its command marks the end of the flood.
    const std::string page = "<script>"
                             "var forged = '\\rERROR 00:00:00:000 ; forged\\n\\r\\nINFO 00:00:00:000 ; forged ';"
                             "for (var i = 0; i < 60000; i++) {"
                             "  NaBridge.cmd('bzdcStatus', 'status' + forged + i);"
                             "  if (i % 100 === 0) NaBridge.cmd('statusSet', forged + new Array(3000).join('x'));"
                             "}"
                             "setInterval(function () { NaBridge.cmd('retrieveStatus', 'last'); }, 300);"
                             "</script>";
    channel_->createBrowser(1, trustedPage("/flood", page));
    ASSERT_TRUE(waitFor([&] { return processLog().contains("cmd retrieveStatus last"); }, 120000));
    const QStringList files = logsNamed("RENDER_Log_*.log");
    EXPECT_GE(files.size(), 2) << "the full file moved aside";
    qint64 total = 0;
    for (const QString& name : files) {
        const qint64 size = QFileInfo(QDir(home_.logFolder()).filePath(name)).size();
        EXPECT_LE(size, cap) << name.toStdString();
        total += size;
    }
    EXPECT_LE(total, 2 * cap);
    // Entries are parted by carriage returns, so one let through from the page would yield a piece
    // starting "ERROR 00:00:00:000 ; forged" without " ; cmd ".
    const QStringList entries = processLog().split('\r', Qt::SkipEmptyParts);
    int statusLines = 0;
    for (const QString& entry : entries) {
        EXPECT_FALSE(entry.contains("forged") && !entry.contains(" ; cmd ")) << entry.left(200).toStdString();
        EXPECT_TRUE(entry.startsWith("INFO ") || entry.startsWith("ERROR ")) << entry.left(200).toStdString();
        EXPECT_FALSE(entry.contains('\n'));
        statusLines += entry.contains("cmd bzdcStatus status\\rERROR 00:00:00:000 ; forged\\n\\r\\nINFO");
        if (entry.contains("cmd statusSet")) {
            EXPECT_TRUE(entry.endsWith(" more bytes)")) << entry.right(100).toStdString();
        }
    }
    // Without a short command among the kept entries, the checks in the loop could pass without
    // testing anything.
    EXPECT_GT(statusLines, 0);
}
