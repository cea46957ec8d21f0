// The real main program from the application folder, offscreen, in a temporary home.
#include "AnalyticsOutbox.h"
#include "ProcessTestUtil.h"
#include "TempHome.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using namespace processtest;

// Runs the main program as a child process in a temporary home and judges it from outside: by its
// exit, its log, its outbox events and the files and folders it leaves. The fixture holds one home
// and one process for a test. A test prepares its files, calls start(), then
// quitAndExpectCleanEnd(), and checks files and log afterwards, when the process can no longer
// change them.
bool hasEvent(const QString& id)
{
    return !outboxMessages(id).isEmpty();
}

QString logText(const TempHome& home)
{
    return processtest::logText(home.logFolder());
}

class Startup : public ::testing::Test
{
protected:
    void start(const QStringList& args)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        m_proc.setProcessEnvironment(env);
        m_proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_proc.setStandardOutputFile(QProcess::nullDevice());
        m_proc.start(mainProgram(), args);
        // A failed ASSERT leaves only this helper; the test body that called it goes on.
        ASSERT_TRUE(m_proc.waitForStarted(10000)) << mainProgram().toStdString();
    }

    // Waits for start-up to finish, then asks the program to quit as the system would.
    void quitAndExpectCleanEnd()
    {
        // An app_init already in the outbox ends this wait at once, so a test that starts the
        // program more than once has to clear the outbox before each start.
        ASSERT_TRUE(waitFor([] { return hasEvent("app_init"); }, 15000)) << "no app_init in the outbox";
        m_proc.terminate();
        ASSERT_TRUE(m_proc.waitForFinished(15000));
        // terminate() sends SIGTERM. A program killed by that signal would report CrashExit, so
        // this holds only if the program handled the request and left by itself.
        EXPECT_EQ(m_proc.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(m_proc.exitCode(), 0);
    }

    void TearDown() override
    {
        if (m_proc.state() != QProcess::NotRunning) {
            m_proc.kill();
            m_proc.waitForFinished(5000);
        }
    }

    // Declared before the process, so it is destroyed after it.
    TempHome m_home;
    QProcess m_proc;
};

void makeFile(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

} // namespace

TEST_F(Startup, ReportsInitAndEndsCleanlyOnTheQuitRequest)
{
    start({});
    quitAndExpectCleanEnd();
    const QString log = logText(m_home);
    EXPECT_TRUE(log.contains("qos event_id=app_init, msg=1")) << log.toStdString();
    EXPECT_TRUE(log.contains("qos event_id=app_click, msg=app_syscommand_close")) << log.toStdString();
    EXPECT_FALSE(log.contains("app_clear_cache_start"));

    // Every folder the run made in the user's data, state, cache and config folders is the user's only.
    for (const QString& root : { m_home.appSupport(), m_home.library(), m_home.cache(), m_home.config() }) {
        // Hidden is needed to reach folders whose names begin with a dot; the root itself is not
        // visited.
        QDirIterator walk(root, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (walk.hasNext()) {
            const QString folder = walk.next();
            struct stat st = {};
            ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &st), 0);
            // The mask keeps the set-id and sticky bits, so 02700 fails as well as 0755.
            EXPECT_EQ(st.st_mode & 07777, 0700u) << folder.toStdString();
        }
    }
}

TEST_F(Startup, ClearCacheFirstAndExactRemovesBothFoldersAndGoesOn)
{
    const QString product = m_home.appSupport() + "/LuMoVenxo";
    const QString download = m_home.appSupport() + "/LumoUpdater/download";
    makeFile(product + "/Partitions/brenzo/old.bin");
    makeFile(download + "/update.zip");
    // Where the helper keeps what the AI practice page downloaded: its sticker and its sound.
    const QString helperDownloads = m_home.appSupport() + "/BRENZO/Partitions/brenzo/download";
    makeFile(helperDownloads + "/aipractice/crown.zip");
    makeFile(helperDownloads + "/aipractice/welcome-1.wav");
    start({ "ClearCache" });
    quitAndExpectCleanEnd();
    // Only the old file is checked here, since the folders above it may be made anew later in the
    // run.
    EXPECT_FALSE(QFileInfo::exists(product + "/Partitions/brenzo/old.bin"));
    EXPECT_FALSE(QFileInfo::exists(download));
    EXPECT_FALSE(QFileInfo::exists(helperDownloads));
    EXPECT_TRUE(logText(m_home).contains("qos event_id=app_clear_cache_start, msg="));
}

TEST_F(Startup, OtherSpellingsOrPlacesClearNothing)
{
    const QString marker = m_home.appSupport() + "/LuMoVenxo/keep.txt";
    const QString download = m_home.appSupport() + "/LumoUpdater/download/update.zip";
    makeFile(marker);
    makeFile(download);
    for (const QStringList& args :
        { QStringList { "clearcache" }, QStringList { "CLEARCACHE" }, QStringList { "x", "ClearCache" } }) {
        // The last round's app_init would otherwise count as this round's start-up, and the
        // program would be asked to quit too early.
        QFile::remove(analyticsOutboxPath());
        start(args);
        quitAndExpectCleanEnd();
        EXPECT_TRUE(QFileInfo::exists(marker)) << args.join(' ').toStdString();
        EXPECT_TRUE(QFileInfo::exists(download)) << args.join(' ').toStdString();
    }
    EXPECT_FALSE(logText(m_home).contains("app_clear_cache_start"));
}
