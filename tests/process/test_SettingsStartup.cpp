// The start stamp in the user settings across a killed run and a normal run of the real main program.
#include "AnalyticsOutbox.h"
#include "LocalServer.h"
#include "ProcessTestUtil.h"
#include "TempHome.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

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
        for (auto it = extraEnv.begin(); it != extraEnv.end(); ++it)
            env.insert(it.key(), it.value());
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

TEST_F(SettingsStartup, QuitWithABrowserViewOpenRunsTheShutDown)
{
    // The start page pulls a script once its document is in: by then the renderer has reported its browser.
    LocalServer server;
    ASSERT_TRUE(server.start());
    LocalServer::Reply page;
    page.body = "<html><head><title>start</title><script src=\"/late.js\"></script></head><body></body></html>";
    page.headers["Content-Type"] = "text/html";
    server.setReply("GET", "/", page);
    server.setReply("GET", "/late.js", LocalServer::Reply { 200, "var seen = 1;", {}, 0, false });
    startAndWaitForInit({ { "LUMO_START_URL", QString::fromStdString(server.baseUrl() + "/") } });
    ASSERT_TRUE(waitFor(
        [&] {
            for (const LocalServer::Request& r : server.requests())
                if (r.path == "/late.js")
                    return true;
            return false;
        },
        15000));

    // The close of the browser ends inside the renderer channel's read handler; the shut-down still runs to its
    // end and removes the start stamp.
    endRunNormally();
    const QJsonObject ended = QJsonDocument::fromJson(readFile(settingsPath())).object();
    EXPECT_EQ(ended.value("General").toObject(), QJsonObject());
    EXPECT_TRUE(logText(m_home.logFolder()).contains("browser_destroyed_"));
}
