// scripts/demo as a user runs it: its own X server, school and home; a restarted client keeps the school up, and
// Ctrl+C ends everything it started.
#include "ProcessTestUtil.h"
#include "TempHome.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/types.h>

namespace {

using namespace processtest;

// True means that something accepts connections on the loopback port, not that it is the school. A
// refused connection returns at once, while silence costs half a second. The socket closes on
// return.
bool answers(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost("127.0.0.1", port);
    return socket.waitForConnected(500);
}

// Lists folders and hidden entries too, at every depth. The iterator promises no order, so the
// list is sorted to make two calls comparable with ==. Paths are compared, not contents: a changed
// file under the same name goes unnoticed.
QStringList filesUnder(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

} // namespace

TEST(DemoScript, RestartedClientKeepsTheSchoolAndCtrlCEndsEverything)
{
    TempHome realHome;
    // Taken before the script starts, as the baseline for the comparison at the end of the test.
    const QStringList homeBefore = filesUnder(realHome.path());
    QTemporaryDir work;
    // The pair is this port and the next one, for example 5000 and 5001. Zero means that none was
    // found.
    const quint16 port = freePortPair();
    ASSERT_NE(port, 0);
    const QString demoDir = work.path() + "/demo";

    QProcess script;
    QProcessEnvironment env = demoScriptEnvironment(demoDir, work.path() + "/home", port);
    script.setProcessEnvironment(env);
    script.setProcessChannelMode(QProcess::MergedChannels);
    QByteArray output;
    // The signal fires inside the waitFor... calls on the script, so output grows while the test
    // waits there and stands still in between.
    QObject::connect(&script, &QProcess::readyRead, [&] { output += script.readAll(); });
    script.start(QString(LUMO_SOURCE_DIR) + "/scripts/demo", QStringList());
    ASSERT_TRUE(script.waitForStarted(5000));
    const QByteArray startPage = QString("--- \"http://127.0.0.1:%1/\"").arg(port).toUtf8();
    // Counts the start page's marker in all output so far, so the number does not fall between
    // calls.
    const auto loads = [&] {
        script.waitForReadyRead(50);
        return output.count(startPage);
    };
    ASSERT_TRUE(waitFor([&] { return loads() >= 1; }, 60000)) << output.toStdString();
    // Noted while the script runs: once it has ended, its children can no longer be found through
    // it as their parent.
    const QList<qint64> helpers = childrenOf(script.processId());

    // What the client does after a cache clearing: it starts the next client, detached, and ends.
    const QString program = demoDir + "/LumoVenxo.app/Contents/MacOS/LumoVenxo";
    // The exe link holds a resolved path, so the program's path is made canonical before the
    // comparison. Otherwise a temporary folder behind a symbolic link would match nothing.
    qint64 first = 0;
    for (qint64 pid : processesUnder(demoDir))
        if (QFile::symLinkTarget(QString("/proc/%1/exe").arg(pid)) == QFileInfo(program).canonicalFilePath())
            first = pid;
    ASSERT_NE(first, 0);
    QProcessEnvironment clientEnv;
    // The file holds NAME=value entries, each ended by a zero byte. Cutting at the first '=' keeps
    // later ones in the value: "A=b=c" gives A and "b=c". The empty piece after the last zero byte
    // has no '=' and is dropped.
    for (const QByteArray& pair : readFile(QString("/proc/%1/environ").arg(first)).split('\0')) {
        const int eq = pair.indexOf('=');
        if (eq > 0)
            clientEnv.insert(QString::fromLocal8Bit(pair.left(eq)), QString::fromLocal8Bit(pair.mid(eq + 1)));
    }
    EXPECT_EQ(clientEnv.value("HOME"), work.path() + "/home") << "the client runs in the demo's home";
    QProcess restarted;
    restarted.setProgram(program);
    restarted.setArguments({ "ClearCache" });
    restarted.setProcessEnvironment(clientEnv);
    // A detached client does not write into the script's pipe, so its start page is looked for in
    // this file and not in output.
    restarted.setStandardOutputFile(work.path() + "/restarted.log");
    restarted.setStandardErrorFile(work.path() + "/restarted.log");
    qint64 second = 0;
    // The second client starts before the first is ended, so the script should not find a moment
    // without one.
    ASSERT_TRUE(restarted.startDetached(&second));
    ::kill(static_cast<pid_t>(first), SIGTERM);
    ASSERT_TRUE(waitFor([&] { return !alive(first); }, 20000));

    ASSERT_TRUE(waitFor([&] { return readFile(work.path() + "/restarted.log").contains(startPage); }, 30000))
        << "the restarted client reaches the start page";
    // The script looks for clients twice, half a second apart, before it stops the school.
    for (int i = 0; i < 6; ++i) {
        // Called to drain the script's pipe; the count is not used. Six rounds of at least 250 ms
        // last 1.5 seconds or more, longer than the script's two looks take together.
        loads();
        EXPECT_TRUE(answers(port)) << "the school stays while a client runs";
        QThread::msleep(250);
    }
    EXPECT_EQ(script.state(), QProcess::Running);

    ::kill(static_cast<pid_t>(script.processId()), SIGINT);
    ASSERT_TRUE(script.waitForFinished(30000));
    EXPECT_TRUE(processesUnder(demoDir).isEmpty()) << "no client, helper or SDK child is left";
    // Checked by its own ID because the script did not start this client.
    EXPECT_FALSE(alive(second));
    EXPECT_FALSE(answers(port)) << "the school has ended";
    for (qint64 pid : helpers)
        EXPECT_FALSE(alive(pid)) << "the script's X server, compositor and school end with it: " << pid;
    EXPECT_EQ(filesUnder(realHome.path()), homeBefore) << "the real home is untouched";
    EXPECT_TRUE(output.contains("running on Xvfb")) << output.toStdString();
}

// SIGINT ends everything the script started: also when it was started with interrupts ignored (as a background job
// of another script is), and when a second SIGINT comes while it is stopping.
TEST(DemoScript, SigintEndsEverythingAlsoWhenStartedWithInterruptsIgnoredOrGivenTwice)
{
    const struct
    {
        const char* how;
        bool interruptsIgnored;
        int sigints;
    } cases[] = {
        { "started with interrupts ignored", true, 1 },
        { "a second SIGINT 0.3 s later", false, 2 },
    };
    // Each case gets its own folder and ports, so what one case leaves behind cannot decide the
    // next.
    for (const auto& c : cases) {
        QTemporaryDir work;
        const quint16 port = freePortPair();
        ASSERT_NE(port, 0);
        const QString demoDir = work.path() + "/demo";
        QProcess script;
        script.setProcessEnvironment(demoScriptEnvironment(demoDir, work.path() + "/home", port));
        script.setProcessChannelMode(QProcess::MergedChannels);
        QByteArray output;
        QObject::connect(&script, &QProcess::readyRead, [&] { output += script.readAll(); });
        const QString demo = QString(LUMO_SOURCE_DIR) + "/scripts/demo";
        // An ignored signal stays ignored across exec, so the script begins with SIGINT ignored.
        // exec also keeps the process ID, so script.processId() is the demo script itself and not
        // a shell around it. The argument after the command text becomes $0.
        if (c.interruptsIgnored)
            script.start("/bin/sh", { "-c", "trap '' INT; exec \"$0\"", demo });
        else
            script.start(demo, QStringList());
        ASSERT_TRUE(script.waitForStarted(5000));
        const QByteArray startPage = QString("--- \"http://127.0.0.1:%1/\"").arg(port).toUtf8();
        ASSERT_TRUE(waitFor(
            [&] {
                script.waitForReadyRead(50);
                return output.contains(startPage);
            },
            60000))
            << c.how << output.toStdString();
        const QList<qint64> helpers = childrenOf(script.processId());

        // The pause comes before the second signal, not the first: with sigints at 2 they go out
        // at 0 and about 0.3 seconds, the later one while the script is stopping.
        for (int i = 0; i < c.sigints; ++i) {
            if (i > 0)
                QThread::msleep(300);
            ::kill(static_cast<pid_t>(script.processId()), SIGINT);
        }
        ASSERT_TRUE(script.waitForFinished(30000)) << c.how;
        EXPECT_TRUE(processesUnder(demoDir).isEmpty()) << c.how << ": no client, helper or SDK child is left";
        EXPECT_FALSE(answers(port)) << c.how << ": the school has ended";
        EXPECT_FALSE(answers(port + 1)) << c.how << ": its signalling endpoint too";
        for (qint64 pid : helpers)
            EXPECT_FALSE(alive(pid)) << c.how << ": the script's X server, compositor and school end with it: " << pid;
    }
}

// A port of the school already taken (a school left by another run) stops the script before any client starts.
TEST(DemoScript, RefusesToStartWhenTheSchoolsPortIsTaken)
{
    QTemporaryDir work;
    const quint16 port = freePortPair();
    ASSERT_NE(port, 0);
    // The cast is needed because port + 1 is an int and the list must have one element type. With
    // port 5000 the rounds occupy 5000, then 5001.
    for (const quint16 taken : { port, static_cast<quint16>(port + 1) }) {
        // Lives for one round. Its destructor frees the port, so in the second round the first
        // port is open again and the script's message has to name the second.
        QTcpServer other;
        ASSERT_TRUE(other.listen(QHostAddress::LocalHost, taken));
        const QString demoDir = work.path() + "/demo";
        QProcess script;
        script.setProcessEnvironment(demoScriptEnvironment(demoDir, work.path() + "/home", port));
        script.setProcessChannelMode(QProcess::MergedChannels);
        script.start(QString(LUMO_SOURCE_DIR) + "/scripts/demo", QStringList());
        ASSERT_TRUE(script.waitForStarted(5000));
        // The result is kept and checked after the output is read, so that a timeout can still
        // show what the script printed.
        const bool finished = script.waitForFinished(120000);
        const QString output = QString::fromUtf8(script.readAll());
        ASSERT_TRUE(finished) << output.toStdString();
        EXPECT_NE(script.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains(QString("127.0.0.1:%1 is taken").arg(taken))) << output.toStdString();
        EXPECT_FALSE(output.contains("running on Xvfb")) << "nothing is started";
        EXPECT_TRUE(processesUnder(demoDir).isEmpty());
        // Both rounds use the same folder, so this also makes sure that the second one starts
        // without it.
        EXPECT_FALSE(QFileInfo::exists(demoDir)) << "nothing is copied";
    }
}
