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
