/*
 * Checks sdkutil's logging and its folder functions. The log tests run their call inside
 * captureStdout, which gathers standard output through a temporary file and debug messages in
 * g_debugLines, so both can be compared after one call. The folder tests work below a TempHome,
 * apart from the one for the executable's path.
 */
#include "TempHome.h"
#include "sdkutil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

namespace {

QStringList g_debugLines;
QtMessageHandler g_previousHandler = nullptr;

void keepDebug(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtDebugMsg)
        g_debugLines << text;
    else if (g_previousHandler)
        g_previousHandler(type, context, text);
}

// Runs fn with standard output sent to a temporary file and the debug output collected; answers what
// standard output received.
std::string captureStdout(const std::function<void()>& fn)
{
    QTemporaryFile file;
    if (!file.open())
        return "<no temp file>";
    // Text still buffered from before must reach the real output now, or it would end up in the
    // captured file.
    fflush(stdout);
    // dup2 closes what descriptor 1 refers to, so this copy is what keeps the original output open
    // for restoring.
    const int saved = dup(STDOUT_FILENO);
    dup2(file.handle(), STDOUT_FILENO);
    g_debugLines.clear();
    g_previousHandler = qInstallMessageHandler(keepDebug);
    fn();
    qInstallMessageHandler(g_previousHandler);
    // Flushed while descriptor 1 still points to the file; later the buffered text would go to the
    // real output and be missing from the result.
    fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    // The duplicated descriptor shares its file offset, which the writes have left at the end.
    file.seek(0);
    return file.readAll().toStdString();
}

} // namespace

TEST(SdkUtilLog, FormattedTextIsCutTo1022Bytes)
{
    const std::string big(2000, 'x');
    const std::string out = captureStdout([&] { sdkutil::log("%s", big.c_str()); });
    EXPECT_EQ(out, std::string(1022, 'x'));
    ASSERT_EQ(g_debugLines.size(), 1);
    EXPECT_EQ(g_debugLines.first().toStdString(), std::string(1022, 'x'));
}

TEST(SdkUtilLog, PercentTextsPassUnchangedWithoutLineEnd)
{
    // As a format string this would read arguments that were not passed, and %n would even write
    // through one. The one-argument call must therefore take it as plain text.
    const std::string text = "100% done %s %d %n %%";
    EXPECT_EQ(captureStdout([&] { sdkutil::log(text); }), text);
    ASSERT_EQ(g_debugLines.size(), 1);
    EXPECT_EQ(g_debugLines.first().toStdString(), text);

    EXPECT_EQ(captureStdout([&] { sdkutil::log("%s", text.c_str()); }), text);
    EXPECT_EQ(captureStdout([] { sdkutil::log("rate %d%% of %s", 50, "a%b"); }), "rate 50% of a%b");
}

TEST(SdkUtilDirs, CreateMultiDirectory)
{
    TempHome home;
    const std::string base = home.path().toStdString();

    const std::string nested = base + "/a/b/c";
    EXPECT_TRUE(sdkutil::CreateMultiDirectory(nested));
    EXPECT_TRUE(QFileInfo(QString::fromStdString(nested)).isDir());

    QFile keep(QString::fromStdString(nested) + "/keep");
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();
    // An existing folder gives false, yet its content stays, so false does not mean that the
    // folder is absent.
    EXPECT_FALSE(sdkutil::CreateMultiDirectory(nested));
    EXPECT_TRUE(keep.exists());

    // Below a plain file nothing can be created.
    EXPECT_FALSE(sdkutil::CreateMultiDirectory(nested + "/keep/sub"));
}

TEST(SdkUtilDirs, CachePathIsCreatedUnderApplicationSupport)
{
    TempHome home;
    const std::string path = sdkutil::GetCachePath();
    EXPECT_EQ(path, home.appSupport().toStdString() + "/BRENZO/Partitions/brenzo/");
    EXPECT_TRUE(QFileInfo(QString::fromStdString(path)).isDir());
    // The second call finds the folder already there and must still answer the same path.
    EXPECT_EQ(sdkutil::GetCachePath(), path);
}

TEST(SdkUtilDirs, ExePathIsTheExecutablesFolder)
{
    EXPECT_EQ(QString::fromStdString(sdkutil::GetExePath()), QCoreApplication::applicationDirPath());
}
