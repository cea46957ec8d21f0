/*
 * Builds the environments that real program runs need and reads back the traces they leave in
 * files, the analytics outbox, /proc and a LocalServer's request record. No state is kept between
 * calls, so a test can build an environment, start a program with it and poll one of the readers
 * through waitFor. Most readers go through readFile, whose empty result on failure lets a file or
 * process that has vanished count as absent instead of stopping the search.
 */
#include "ProcessTestUtil.h"

#include "AnalyticsOutbox.h"
#include "LocalServer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace processtest {

QString mainProgram()
{
    return QStringLiteral(LUMO_BUNDLE_DIR "/MacOS/LumoVenxo");
}

QProcessEnvironment schoolStartEnvironment(const QString& homePath, const QString& start, const QString& display)
{
    // Only the url key is replaced, so the other keys of the shipped configuration stay. The same
    // address goes into LUMO_START_URL below, which keeps the opened page and the configured
    // school together.
    QJsonObject config
        = QJsonDocument::fromJson(readFile(QStringLiteral(LUMO_SOURCE_DIR) + "/resources/config.json")).object();
    config["url"] = start;
    const QString resources = homePath + "/Resources";
    if (!writeFile(resources + "/config.json", QJsonDocument(config).toJson()))
        return {};
    QProcessEnvironment env = webKitClientEnvironment(display, start);
    env.insert("LUMO_RESOURCES_DIR", resources);
    return env;
}

int requestsOf(const LocalServer& server, const std::string& target)
{
    int n = 0;
    for (const LocalServer::Request& r : server.requests())
        n += r.target == target;
    return n;
}

// Sleeps 20 ms between polls without running Qt's event loop, so done() must not depend on signals
// or timers of this thread unless it processes events itself.
bool waitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (done())
            return true;
        QThread::msleep(20);
    }
    // One last check catches a condition met during the final sleep; with ms at 0 it is the sole
    // check.
    return done();
}

QStringList outboxMessages(const QString& eventId)
{
    QStringList out;
    for (const OutboxEvent& e : readAnalyticsOutbox()) {
        if (e.kind == "qos" && e.event == eventId)
            out << e.message;
    }
    return out;
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

QString md5Hex(const QByteArray& data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
}

QString logText(const QString& logFolder)
{
    QString all;
    for (const QFileInfo& f : QDir(logFolder).entryInfoList({ "log_*.txt" }, QDir::Files, QDir::Name))
        all += QString::fromUtf8(readFile(f.absoluteFilePath()));
    return all;
}

QByteArray filesNamed(const QString& folder, const QString& name)
{
    QByteArray all;
    QDirIterator it(folder, { name }, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        all += readFile(it.next());
    return all;
}

quint16 freePortPair()
{
    // Both servers close at the end of an iteration, so the returned pair is free but not reserved
    // and should be bound soon.
    for (int i = 0; i < 50; ++i) {
        QTcpServer first, second;
        if (!first.listen(QHostAddress::LocalHost, 0))
            continue;
        if (second.listen(QHostAddress::LocalHost, first.serverPort() + 1))
            return first.serverPort();
    }
    return 0;
}

QByteArray httpGet(quint16 port, const QByteArray& path)
{
    QTcpSocket socket;
    socket.connectToHost("127.0.0.1", port);
    if (!socket.waitForConnected(2000))
        return {};
    socket.write("GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
    QByteArray reply;
    // Ends when the peer closes the connection or stays silent for 2 s; with HTTP/1.0 the close
    // normally marks the end of the reply.
    while (socket.waitForReadyRead(2000))
        reply += socket.readAll();
    return reply;
}

QList<qint64> processesUnder(const QString& folder)
{
    QList<qint64> found;
    // The exe links in /proc hold resolved paths, so folder is resolved too. The slash added below
    // keeps /tmp/app from matching /tmp/app2/x.
    const QString canonical = QDir(folder).canonicalPath();
    if (canonical.isEmpty())
        return found; // a folder that does not exist holds no program
    const QString prefix = canonical + "/";
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (number && QFile::symLinkTarget("/proc/" + entry + "/exe").startsWith(prefix) && alive(pid))
            found << pid;
    }
    return found;
}

QProcessEnvironment webKitClientEnvironment(const QString& display, const QString& startUrl)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DISPLAY", display);
    env.insert("LUMO_BROWSER_ENGINE", "webkit");
    env.insert("LUMO_KEYCHAIN", "memory");
    env.insert("LUMO_START_URL", startUrl);
    return env;
}

QProcessEnvironment demoScriptEnvironment(const QString& demoDir, const QString& home, quint16 port)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& name : env.keys())
        if (name.startsWith(QLatin1String("DEMO_")))
            env.remove(name);
    for (const char* name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" })
        env.remove(name);
    env.insert("LUMO_DEMO_NO_BUILD", "1");
    env.insert("LUMO_BUILD_DIR", LUMO_BUILD_DIR);
    env.insert("LUMO_DEMO_DIR", demoDir);
    env.insert("LUMO_DEMO_HOME", home);
    env.insert("LUMO_DEMO_PORT", QString::number(port));
    return env;
}

QList<qint64> childrenOf(qint64 parent)
{
    QList<qint64> found;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        const QByteArray stat = readFile("/proc/" + entry + "/stat");
        // The program name in parentheses may itself hold spaces or parentheses, so fields are
        // counted from the last ')': "42 (a) b) S 7 1" leaves "S 7 1", where field 0 is the state
        // and field 1 the parent, 7.
        const int close = stat.lastIndexOf(')');
        if (close < 0)
            continue;
        const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
        if (fields.size() > 1 && fields.at(1).toLongLong() == parent)
            found << entry.toLongLong();
    }
    return found;
}

int runOnDisplay(const QString& display, const QString& program, const QStringList& arguments)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    if (!p.waitForFinished(30000)) {
        // The second wait lets the killed process end before p is destroyed. A program that could
        // not be started also comes here and gives -1.
        p.kill();
        p.waitForFinished();
        return -1;
    }
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

bool alive(qint64 pid)
{
    const QByteArray stat = readFile(QString("/proc/%1/stat").arg(pid));
    const int close = stat.lastIndexOf(')');
    // A process that is gone has no stat file, so the text is empty and close is -1; state Z is a
    // process that has ended but was not yet reaped by its parent.
    return close > 0 && stat.mid(close + 2, 1) != "Z";
}

} // namespace processtest
