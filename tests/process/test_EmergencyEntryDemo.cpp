// The emergency class entry of the real client and helper against the demo school, through scripts/demo: the
// start page's sign-in is remembered, the switch shows the caption's entry button and, in urgent mode, the
// urgent dialog; a terminated client ends cleanly and no trace holds a sign-in value.
#include "ProcessTestUtil.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

namespace {

using namespace processtest;

// Returns the first config.json outside the application bundle, whose own copy also lies under the
// home when the bundle does. Hidden folders are searched too. The result is empty while the client
// has not written its settings, so callers that poll look it up afresh each time.
QString settingsFile(const QString& home)
{
    QDirIterator it(home, { "config.json" }, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!path.contains("LumoVenxo.app"))
            return path;
    }
    return QString();
}

// Goes through the whole process table, so the client is found whoever its parent is. Names such
// as "self" fail the number conversion and are passed over. Zero means that no process runs this
// program.
qint64 clientOf(const QString& program)
{
    const QString target = QFileInfo(program).canonicalFilePath();
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (number && QFile::symLinkTarget("/proc/" + entry + "/exe") == target)
            return pid;
    }
    return 0;
}

} // namespace

TEST(EmergencyEntryDemo, SignInIsRememberedTheEntryAndUrgentDialogShowAndNoTraceHoldsASecret)
{
    QTemporaryDir work;
    const quint16 port = freePortPair();
    ASSERT_NE(port, 0);
    const QString demoDir = work.path() + "/demo";
    const QString home = work.path() + "/home";

    QProcess script;
    QProcessEnvironment env = demoScriptEnvironment(demoDir, home, port);
    env.insert("DEMO_MVP_URGENT", "1");
    script.setProcessEnvironment(env);
    script.setProcessChannelMode(QProcess::MergedChannels);
    QByteArray output;
    QObject::connect(&script, &QProcess::readyRead, [&] { output += script.readAll(); });
    script.start(QString(LUMO_SOURCE_DIR) + "/scripts/demo", QStringList());
    ASSERT_TRUE(script.waitForStarted(5000));
    // Counts an event in the outbox files under the home. The quotes make it match the whole ID,
    // so a longer one that begins the same way is not counted. The short wait drains the script's
    // output and paces the polling.
    const auto events = [&](const char* id) {
        script.waitForReadyRead(20);
        return filesNamed(home, "analytics_outbox.jsonl").count(QByteArray("\"") + id + "\"");
    };

    ASSERT_TRUE(waitFor([&] { return events("app_MVP_normalShow") > 0; }, 60000)) << output.toStdString();
    ASSERT_TRUE(waitFor([&] { return events("app_MVP_createDialogNotice") > 0; }, 20000)) << output.toStdString();
    // Checked without a wait, since the dialog's own event has already been seen.
    EXPECT_GT(events("app_MVP_urgentShow"), 0);

    // The start page's child, remembered without its secrets in the settings file.
    const QByteArray page = httpGet(port, "/");
    // The capture runs from the opening brace to the "};" that ends the statement: `var child =
    // {"a":"b"};` gives `{"a":"b"}`. It cannot cross a semicolon, so the object's values must not
    // contain one.
    const QRegularExpression childRe(R"(var child = (\{[^;]*\});)");
    const QRegularExpressionMatch m = childRe.match(QString::fromUtf8(page));
    ASSERT_TRUE(m.hasMatch()) << page.toStdString();
    const QJsonObject child = QJsonDocument::fromJson(m.captured(1).toUtf8()).object();
    const QString authorization = child.value("authorization").toString();
    const QString token = child.value("userToken").toString();
    // An empty value is found in any text, so with one the search through the traces below would
    // mean nothing.
    ASSERT_FALSE(authorization.isEmpty());
    ASSERT_FALSE(token.isEmpty());
    // The settings file may not exist yet or lack the child, so it is located and parsed anew on
    // each try until the student ID turns up.
    ASSERT_TRUE(waitFor(
        [&] {
            const QJsonObject settings = QJsonDocument::fromJson(readFile(settingsFile(home))).object();
            for (const QJsonValue& e : settings.value("login-students").toArray())
                if (e.toObject().value("studentId").toString() == child.value("studentId").toString())
                    return true;
            return false;
        },
        20000))
        << readFile(settingsFile(home)).toStdString();

    // SIGTERM: the client ends through its exit path, which clears its start stamp.
    const qint64 client = clientOf(demoDir + "/LumoVenxo.app/Contents/MacOS/LumoVenxo");
    ASSERT_NE(client, 0);
    ::kill(static_cast<pid_t>(client), SIGTERM);
    ASSERT_TRUE(waitFor([&] { return !alive(client); }, 20000));
    // Read after the client has gone, so what it wrote while ending is included.
    const QByteArray settings = readFile(settingsFile(home));
    EXPECT_FALSE(settings.contains("\"starttime\"")) << settings.toStdString();

    const QByteArray traces
        = filesNamed(home, "analytics_outbox.jsonl") + logText(home + "/.local/state/Logs/BRENZO").toUtf8() + settings;
    // The search is for the exact bytes of each value, in the event files, the logs and the
    // settings together.
    for (const QString& secret : { authorization, token })
        EXPECT_FALSE(traces.contains(secret.toUtf8())) << "a trace holds a sign-in value";
    ::kill(static_cast<pid_t>(script.processId()), SIGINT);
    EXPECT_TRUE(script.waitForFinished(30000));
}
