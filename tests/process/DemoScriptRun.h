#pragma once
// A run of scripts/demo as a user starts it without a display (the script's own X server, school and home),
// for the process tests that walk the demo's roads on its screen.
#include "AnalyticsOutbox.h"
#include "ProcessTestUtil.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

class DemoScriptRun
{
public:
    // shotName names the screenshots kept in LUMO_SHOTS_DIR (<shotName>_<n>.png).
    explicit DemoScriptRun(QString shotName)
        : m_shotName(std::move(shotName))
    { }
    ~DemoScriptRun() { stop(); }

    // Starts the script with these settings on top of a user's environment and waits for its X server.
    void start(const QProcessEnvironment& settings)
    {
        port = processtest::freePortPair();
        ASSERT_NE(port, 0);
        QProcessEnvironment env = processtest::demoScriptEnvironment(demoDir, home, port);
        // The terminal as a user of the demo sees it: the logs' lines stay in their files.
        env.remove("LUMO_LOG_ECHO");
        for (const QString& name : settings.keys())
            env.insert(name, settings.value(name));
        script.setProcessEnvironment(env);
        script.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(&script, &QProcess::readyRead, [this] { output += script.readAll(); });
        script.start(QString(LUMO_SOURCE_DIR) + "/scripts/demo", QStringList());
        ASSERT_TRUE(script.waitForStarted(5000));
        const QRegularExpression xvfb("running on Xvfb (:\\d+)");
        ASSERT_TRUE(processtest::waitFor(
            [&] {
                script.waitForReadyRead(20);
                display = xvfb.match(QString::fromUtf8(output)).captured(1);
                return !display.isEmpty();
            },
            60000))
            << output.toStdString();
    }

    // Ends the run as Ctrl+C does; true when the script has ended.
    bool stop()
    {
        if (script.state() == QProcess::NotRunning)
            return true;
        ::kill(static_cast<pid_t>(script.processId()), SIGINT);
        return script.waitForFinished(30000);
    }

    // The messages of one qos event id in the client's analytics outbox, in file order.
    QStringList events(const QString& id)
    {
        script.waitForReadyRead(20);
        QStringList messages;
        for (const OutboxEvent& e :
            readAnalyticsOutbox(home + "/.local/share/LuMoVenxo/Partitions/brenzo/analytics_outbox.jsonl"))
            if (e.kind == "qos" && e.event == id)
                messages << e.message;
        return messages;
    }

    int run(const QString& program, const QStringList& arguments)
    {
        return processtest::runOnDisplay(display, program, arguments);
    }

    bool click(const QPoint& at)
    {
        return run("xdotool", { "mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1" }) == 0;
    }

    // The whole screen; a null image when it could not be taken.
    QImage grab()
    {
        const QString path = work.path() + "/grab.png";
        QFile::remove(path);
        if (run("import", { "-window", "root", path }) != 0)
            return QImage();
        QImage image(path);
        if (!image.isNull() && qEnvironmentVariableIsSet("LUMO_SHOTS_DIR"))
            image.save(QString("%1/%2_%3.png").arg(qEnvironmentVariable("LUMO_SHOTS_DIR"), m_shotName).arg(++m_shots));
        return image.convertToFormat(QImage::Format_RGB32);
    }

    QTemporaryDir work;
    const QString demoDir = work.path() + "/demo";
    const QString home = work.path() + "/home";
    QProcess script;
    QByteArray output;
    QString display;
    quint16 port = 0;

private:
    QString m_shotName;
    int m_shots = 0;
};
