// The start stamp in the user settings across a killed run and a normal run of the real main program.
#include "AnalyticsOutbox.h"
#include "LocalServer.h"
#include "ProcessTestUtil.h"
#include "TempHome.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>

#include <csignal>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using namespace processtest;

QStringList messagesOf(const QString& id)
{
    return outboxMessages(id);
}

class SettingsStartup : public ::testing::Test
{
protected:
    QString settingsPath() const { return m_home.appSupport() + "/LuMoVenxo/Partitions/brenzo/config.json"; }

    // Starts the program with a fresh outbox and waits until start-up has reported "app_init" and the switches.
    void startAndWaitForInit(const QMap<QString, QString>& extraEnv = {})
    {
        QFile::remove(analyticsOutboxPath());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("LUMO_KEYCHAIN", "memory");
        for (auto it = extraEnv.begin(); it != extraEnv.end(); ++it) {
            if (it.value().isNull())
                env.remove(it.key());
            else
                env.insert(it.key(), it.value());
        }
        m_proc.setProcessEnvironment(env);
        m_proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_proc.setStandardOutputFile(QProcess::nullDevice());
        m_proc.start(mainProgram(), QStringList());
        ASSERT_TRUE(m_proc.waitForStarted(10000)) << mainProgram().toStdString();
        ASSERT_TRUE(waitFor([] { return !messagesOf("app_init").isEmpty(); }, 15000)) << "no app_init in the outbox";
        // The switches are reported right after "app_init".
        ASSERT_TRUE(waitFor([] { return !messagesOf("app_settings_start").isEmpty(); }, 5000));
    }

    void killRun()
    {
        m_proc.kill();
        ASSERT_TRUE(m_proc.waitForFinished(15000));
    }

    // The system's quit request: a normal end through the shut-down.
    void endRunNormally()
    {
        m_proc.terminate();
        ASSERT_TRUE(m_proc.waitForFinished(15000));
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

    TempHome m_home;
    QProcess m_proc;
};

} // namespace

TEST_F(SettingsStartup, KilledRunIsReportedAtTheNextStartAndANormalEndIsNot)
{
    // First start in an empty home: the file holds the stamp of this run and nothing is reported.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    startAndWaitForInit();
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    const QByteArray first = readFile(settingsPath());
    const auto m = QRegularExpression(R"(^\{"General":\{"starttime":(\d+)\}\}$)").match(QString::fromUtf8(first));
    ASSERT_TRUE(m.hasMatch()) << first.toStdString();
    const qint64 stamp = m.captured(1).toLongLong();
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, after);
    EXPECT_TRUE(messagesOf("app_last_start").isEmpty());
    EXPECT_EQ(messagesOf("app_settings_start"), QStringList { "ar: 1 gpu: 1" });
    killRun();

    // After the killed run: its start time is reported, and a normal end removes the new stamp.
    startAndWaitForInit();
    EXPECT_EQ(messagesOf("app_last_start"),
        QStringList { "at " + QDateTime::fromMSecsSinceEpoch(stamp).toString("yyyyMMdd_hhmmss_zzz") });
    endRunNormally();
    const QJsonObject ended = QJsonDocument::fromJson(readFile(settingsPath())).object();
    EXPECT_EQ(ended.value("General").toObject(), QJsonObject());

    // After the normal end nothing is reported; the stored switches reach start-up.
    QJsonObject withSwitch = ended;
    withSwitch.insert("enableAR", false);
    QFile f(settingsPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QJsonDocument(withSwitch).toJson(QJsonDocument::Compact));
    f.close();
    startAndWaitForInit();
    EXPECT_TRUE(messagesOf("app_last_start").isEmpty());
    EXPECT_EQ(messagesOf("app_settings_start"), QStringList { "ar: 0 gpu: 1" });
    endRunNormally();
}

namespace {

// The renderer processes the program started.
QList<qint64> renderersOf(qint64 parent)
{
    QList<qint64> found;
    for (qint64 pid : childrenOf(parent))
        if (readFile(QString("/proc/%1/cmdline").arg(pid)).contains("--type=renderer"))
            found << pid;
    return found;
}

// The start page pulls a script once its document is in: by then the renderer has reported its browser.
class BrowserStartup : public SettingsStartup
{
protected:
    void startWithAPage()
    {
        ASSERT_TRUE(m_server.start());
        LocalServer::Reply page;
        page.body = "<html><head><title>start</title><script src=\"/late.js\"></script></head><body></body></html>";
        page.headers["Content-Type"] = "text/html";
        m_server.setReply("GET", "/", page);
        m_server.setReply("GET", "/late.js", LocalServer::Reply { 200, "var seen = 1;", {}, 0, false });
        startAndWaitForInit({ { "LUMO_START_URL", QString::fromStdString(m_server.baseUrl() + "/") } });
        ASSERT_TRUE(waitFor(
            [&] {
                for (const LocalServer::Request& r : m_server.requests())
                    if (r.path == "/late.js")
                        return true;
                return false;
            },
            15000));
    }

    // The shut-down ran to its end: the start stamp is gone and the browser was closed.
    void expectFullShutDown()
    {
        const QJsonObject ended = QJsonDocument::fromJson(readFile(settingsPath())).object();
        EXPECT_EQ(ended.value("General").toObject(), QJsonObject());
        EXPECT_TRUE(logText(m_home.logFolder()).contains("browser_destroyed_"));
    }

    LocalServer m_server;
};

} // namespace

TEST_F(BrowserStartup, QuitWithABrowserViewOpenRunsTheShutDown)
{
    ASSERT_NO_FATAL_FAILURE(startWithAPage());
    // The close of the browser ends inside the renderer channel's read handler.
    endRunNormally();
    expectFullShutDown();
}

TEST_F(BrowserStartup, QuitTogetherWithTheRendererRunsTheShutDown)
{
    // As a session's end does: the program and its renderer get the quit request at once, and the renderer's
    // disconnection ends the browser inside the channel socket's own signal.
    ASSERT_NO_FATAL_FAILURE(startWithAPage());
    const QList<qint64> renderers = renderersOf(m_proc.processId());
    ASSERT_FALSE(renderers.isEmpty());
    for (qint64 pid : renderers)
        ::kill(static_cast<pid_t>(pid), SIGTERM);
    endRunNormally();
    expectFullShutDown();
}

TEST_F(SettingsStartup, SessionBusThatNeverAnswersDelaysNeitherStartNorQuit)
{
    // A session bus that takes connections into its backlog and never says a word.
    const QString bus = m_home.runtime() + "/silent-bus";
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray path = bus.toLocal8Bit();
    ASSERT_LT(static_cast<size_t>(path.size()), sizeof address.sun_path);
    std::copy(path.begin(), path.end(), address.sun_path);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 16), 0);

    // A remembered sign-in: start-up asks the keychain for its secrets.
    QDir().mkpath(QFileInfo(settingsPath()).path());
    QFile f(settingsPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({"login-students":[{"studentId":"S1","userName":"Sue"}]})");
    f.close();

    QElapsedTimer t;
    t.start();
    startAndWaitForInit({ { "LUMO_KEYCHAIN", QString() }, { "DBUS_SESSION_BUS_ADDRESS", "unix:path=" + bus },
        { "LUMO_KEYCHAIN_TIMEOUT_MS", "300" } });
    EXPECT_LT(t.elapsed(), 5000);
    t.restart();
    endRunNormally();
    EXPECT_LT(t.elapsed(), 5000);
    ::close(listener);

    const QString log = logText(m_home.logFolder());
    EXPECT_EQ(log.count("keychain: "), 1) << log.toStdString();
    EXPECT_TRUE(log.contains("keychain: not available for this run")) << log.toStdString();
    // The sign-in itself stays remembered.
    const QJsonObject ended = QJsonDocument::fromJson(readFile(settingsPath())).object();
    EXPECT_EQ(ended.value("login-students").toArray().first().toObject().value("studentId").toString(), "S1");
}

TEST_F(SettingsStartup, ASecondStartOnTheSameHomeBringsTheFirstToTheFrontAndLeavesItsSettings)
{
    startAndWaitForInit({ { "LUMO_LOG_FLUSH_MS", "100" } });
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(settingsPath()); }, 5000));
    const QByteArray firstSettings = readFile(settingsPath());

    QProcess second;
    QProcessEnvironment env = m_proc.processEnvironment();
    second.setProcessEnvironment(env);
    second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    second.setStandardOutputFile(QProcess::nullDevice());
    second.start(mainProgram(), QStringList());
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);

    EXPECT_EQ(m_proc.state(), QProcess::Running);
    ASSERT_TRUE(waitFor([&] { return logText(m_home.logFolder()).contains("brings the window to the front"); }, 10000))
        << logText(m_home.logFolder()).toStdString();
    EXPECT_EQ(logText(m_home.logFolder()).count("another copy runs for this home"), 1);
    EXPECT_EQ(readFile(settingsPath()), firstSettings);
    EXPECT_TRUE(messagesOf("app_last_start").isEmpty()) << "neither reports the other as a crashed run";
    endRunNormally();

    // Once the first has ended the next start runs.
    startAndWaitForInit();
    EXPECT_TRUE(messagesOf("app_last_start").isEmpty());
    endRunNormally();
}

// Links and folders planted where the one-client guard keeps its lock, its socket and its state folder: each is one
// log line of the first run, the guard holds (a second start ends at once, the first goes on), and where the socket
// can be made the second start brings the first to the front.
TEST_F(SettingsStartup, PlantedLinksAndFoldersInTheGuardsPlaceLeaveOneLineAndNeverTwoClients)
{
    struct Case
    {
        const char* name;
        const char* planted; // relative to the state folder's parent
        bool folder; // a folder, else a link to a folder elsewhere
        const char* line;
        bool front;
    };
    const Case cases[] = {
        { "lock link", "LumoVenxo/instance.lock", false, "instance.lock was a link", true },
        { "lock folder", "LumoVenxo/instance.lock", true, "instance.lock is a folder", true },
        { "socket folder", "LumoVenxo/instance.sock", true, "instance.sock was a folder", true },
        { "socket link", "LumoVenxo/instance.sock", false, "instance.sock was a link", true },
        { "state folder link", "LumoVenxo", false, "LumoVenxo is a link, not followed", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        const QString elsewhere = home.path() + "/elsewhere";
        QDir().mkpath(elsewhere + "/inside");
        const QString planted = home.library() + "/" + c.planted;
        QDir().mkpath(QFileInfo(planted).absolutePath());
        if (c.folder)
            ASSERT_TRUE(QDir().mkpath(planted + "/inside"));
        else
            ASSERT_TRUE(QFile::link(elsewhere, planted));

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("LUMO_KEYCHAIN", "memory");
        env.insert("LUMO_LOG_FLUSH_MS", "100");
        const auto start = [&env](QProcess& run) {
            run.setProcessEnvironment(env);
            run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            run.setStandardOutputFile(QProcess::nullDevice());
            run.start(mainProgram(), QStringList());
        };
        QProcess first;
        start(first);
        ASSERT_TRUE(first.waitForStarted(10000));
        const auto log = [&] { return logText(home.logFolder()); };
        ASSERT_TRUE(waitFor([&] { return log().contains("qos event_id=app_init"); }, 15000)) << log().toStdString();
        // The first run listens once its window is up (where the socket can be made).
        const QByteArray socket = QFile::encodeName(home.library() + "/LumoVenxo/instance.sock");
        const auto listening = [&] {
            struct stat st = {};
            return ::lstat(socket.constData(), &st) == 0 && S_ISSOCK(st.st_mode);
        };
        if (c.front) {
            ASSERT_TRUE(waitFor(listening, 15000));
        }
        ASSERT_TRUE(waitFor([&] { return log().contains(c.line); }, 5000)) << log().toStdString();
        EXPECT_EQ(log().count(c.line), 1) << log().toStdString();

        QProcess second;
        start(second);
        ASSERT_TRUE(second.waitForFinished(15000));
        EXPECT_EQ(second.exitCode(), 0);
        EXPECT_EQ(first.state(), QProcess::Running);
        EXPECT_TRUE(waitFor([&] { return log().contains("another copy runs for this home"); }, 5000));
        if (c.front) {
            EXPECT_TRUE(waitFor([&] { return log().contains("brings the window to the front"); }, 10000))
                << log().toStdString();
        } else {
            EXPECT_TRUE(log().contains("cannot be asked to come to the front")) << log().toStdString();
        }
        EXPECT_TRUE(QFileInfo::exists(elsewhere + "/inside")) << "nothing is done through a link";
        EXPECT_TRUE(QDir(elsewhere).entryList(QDir::AllEntries | QDir::NoDotAndDotDot) == QStringList { "inside" });

        first.terminate();
        ASSERT_TRUE(first.waitForFinished(15000));
        EXPECT_EQ(first.exitCode(), 0);
    }
}
