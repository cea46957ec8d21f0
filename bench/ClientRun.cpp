/*
 * Measures how much CPU a tree of processes uses and runs the programs being measured. A bench
 * takes one Sample from /proc before and one after a stretch of time, and the report subtracts
 * them key by key, so both must start at the same root process. School runs the demo server for as
 * long as the object lives and hands its address to a client through a rewritten config.json and
 * environment variables. Between the samples the waiting functions keep emptying the program's
 * output pipe.
 */
#include "ClientRun.h"

#include "BenchHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QRegularExpression>
#include <QTcpServer>

#include <algorithm>
#include <cstdio>

namespace clientrun {

namespace {

// The name and the parent of one /proc/<pid>/stat (or task stat) text.
struct Stat
{
    // -1 means that the stat text could not be read; pid 1 has the parent 0, so 0 counts as a
    // valid answer.
    qint64 parent = -1;
    QString name;
};

// The name may itself hold spaces and parentheses, so it runs from the first '(' to the last ')'.
// With "42 (a b) S 7 ...", the text from close + 2 on is "S 7 ...", whose field 1 gives the parent
// 7.
Stat parseStat(const QByteArray& stat)
{
    Stat s;
    const int open = stat.indexOf('('), close = stat.lastIndexOf(')');
    if (open < 0 || close < 0)
        return s;
    s.name = QString::fromUtf8(stat.mid(open + 1, close - open - 1));
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    if (fields.size() > 1)
        s.parent = fields.at(1).toLongLong();
    return s;
}

void sampleTree(qint64 pid, const QMap<qint64, QList<qint64>>& children, Sample& out)
{
    const Stat s = parseStat(readFile(QString("/proc/%1/stat").arg(pid)));
    // The process ended after its parent listed it. Its own children are then not visited from
    // here either.
    if (s.parent < 0)
        return;
    QString name = s.name;
    const QByteArray cmdline = readFile(QString("/proc/%1/cmdline").arg(pid));
    if (cmdline.contains("--type=renderer"))
        name += " (renderer)";
    // The report matches two samples by this key. The pid keeps processes of the same name apart.
    const QString key = QString("%1 %2").arg(pid).arg(name);
    qint64& process = out.processes[key];
    for (const QString& tid : QDir(QString("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString task = QString("/proc/%1/task/%2/").arg(pid).arg(tid);
        const Stat t = parseStat(readFile(task + "stat"));
        // The time the thread ran, in ns (exact, where the clock ticks of stat are samples).
        const qint64 ran = readFile(task + "schedstat").split(' ').value(0).toLongLong();
        // When the thread has ended meanwhile, the file reads as empty and the conversion yields
        // 0.
        process += ran;
        // Worker threads of one kind (llvmpipe-0, llvmpipe-1, ...) count together.
        QString thread = t.name;
        thread.remove(QRegularExpression("[-:]?[0-9]+$"));
        out.threads[key + "/" + thread] += ran;
        const QByteArray status = readFile(QString("/proc/%1/task/%2/status").arg(pid).arg(tid));
        // The leading newline matters: without it the first field would also be found inside
        // "nonvoluntary_ctxt_switches:". Both counts add up under the thread's id, so unlike the
        // times they are not merged by thread name.
        for (const char* field : { "\nvoluntary_ctxt_switches:", "\nnonvoluntary_ctxt_switches:" }) {
            const int at = status.indexOf(field);
            if (at >= 0)
                out.switches[key + "/" + tid]
                    += status.mid(at + int(qstrlen(field))).trimmed().split('\n').value(0).toLongLong();
        }
    }
    for (qint64 child : children.value(pid))
        sampleTree(child, children, out);
}

} // namespace

// An unreadable file and an empty one look the same to the caller. The /proc readers here rely on
// that, since a process may vanish at any moment.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

Sample sample(qint64 root)
{
    QMap<qint64, QList<qint64>> children;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        // A process that ended since the listing gets the parent -1 and lands in a list that the
        // walk from a real root does not reach.
        if (number)
            children[parseStat(readFile("/proc/" + entry + "/stat")).parent].append(pid);
    }
    Sample out;
    sampleTree(root, children, out);
    return out;
}

double report(const char* title, const Sample& a, const Sample& b, double seconds, QMap<QString, double>* perProcess)
{
    const double ns = 1e9;
    std::printf("\n%s: CPU seconds per second over %.0f s\n", title, seconds);
    double total = 0;
    // Going through b means that a process which ended before the second sample is left out, and
    // one that started after the first counts from 0.
    for (auto it = b.processes.begin(); it != b.processes.end(); ++it) {
        // For example, 3e9 ns more over 2 s gives 1.5 cores.
        const double cores = (it.value() - a.processes.value(it.key())) / ns / seconds;
        total += cores;
        // The pid is cut from the key, so processes of one name add up. The map is not cleared
        // first, so a caller can gather several reports in it.
        if (perProcess)
            (*perProcess)[it.key().section(' ', 1)] += cores;
        // Small processes are only hidden from the list; the total above already has them.
        if (cores >= 0.005)
            std::printf("  %-60s %6.3f\n", qPrintable(it.key().section(' ', 1)), cores);
    }
    QList<QPair<double, QString>> threads;
    for (auto it = b.threads.begin(); it != b.threads.end(); ++it)
        threads.append({ (it.value() - a.threads.value(it.key())) / ns / seconds, it.key().section(' ', 1) });
    std::sort(threads.begin(), threads.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
    // The list is sorted downwards, so the first thread under the limit ends it.
    for (int i = 0; i < threads.size() && i < 5 && threads.at(i).first >= 0.005; ++i)
        std::printf("    thread %-51s %6.3f\n", qPrintable(threads.at(i).second), threads.at(i).first);
    std::printf("  %-60s %6.3f\n", "total", total);
    std::fflush(stdout);
    return total;
}

qint64 totalNs(const Sample& s)
{
    qint64 total = 0;
    // The threads are not added, since their time is already part of their process.
    for (const qint64 ran : s.processes)
        total += ran;
    return total;
}

qint64 xServerPid()
{
    // ":28" of ":28.0" or "host:28".
    const QString display = qEnvironmentVariable("DISPLAY");
    const int colon = display.lastIndexOf(':');
    if (colon < 0)
        return 0;
    // The leading colon is kept to match the server's own argument: "localhost:28.0" becomes
    // ":28".
    const QByteArray number = ":" + display.mid(colon + 1).section('.', 0, 0).toUtf8();
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool isNumber = false;
        const qint64 pid = entry.toLongLong(&isNumber);
        if (!isNumber)
            continue;
        const QList<QByteArray> args = readFile("/proc/" + entry + "/cmdline").split('\0');
        const QByteArray program = args.value(0).mid(args.value(0).lastIndexOf('/') + 1);
        // The display must equal a whole argument, so ":2" does not match a server on ":28". A
        // server started without that argument is not found.
        if ((program.startsWith("Xvfb") || program.startsWith("Xorg") || program == "X") && args.contains(number))
            return pid;
    }
    return 0;
}

quint16 freePort()
{
    QTcpServer probe;
    // The probe closes on return, so the port is free but not reserved and should be used soon. 0
    // means that listening failed.
    return probe.listen(QHostAddress::LocalHost) ? probe.serverPort() : 0;
}

QByteArray logText(const QString& folder)
{
    QByteArray all;
    for (const QString& name :
        QDir(folder).entryList({ QStringLiteral("*.log"), QStringLiteral("*.txt") }, QDir::Files, QDir::Name))
        all += readFile(folder + "/" + name);
    return all;
}

bool waitFor(QProcess& p, QByteArray& out, const QByteArray& text, int ms, const QString& logFolder)
{
    QElapsedTimer timer;
    timer.start();
    QByteArray output;
    // When the process is not running at the start, out stays untouched and the result is false.
    while (timer.elapsed() < ms && p.state() != QProcess::NotRunning) {
        // This also lets QProcess notice the program's end without an event loop. The short limit
        // makes sure the log files are looked at again while the pipe is quiet.
        p.waitForReadyRead(50);
        output += p.readAll();
        // Built anew on each pass because the logs are read whole each time; appending would
        // repeat them. Searching everything also finds a text that arrived in two pieces.
        out = output + (logFolder.isEmpty() ? QByteArray() : logText(logFolder));
        if (out.contains(text))
            return true;
    }
    return false;
}

void drain(QProcess& p, int ms)
{
    QElapsedTimer timer;
    timer.start();
    // Lasts the full time even when nothing is printed, so it also serves as the pause between two
    // samples.
    while (timer.elapsed() < ms) {
        p.waitForReadyRead(50);
        p.readAll();
    }
}

QString buildDir(const char* ownBuild)
{
    const QString chosen = qEnvironmentVariable("LUMO_BENCH_BUILD_DIR");
    // A variable that is set but empty counts as not set.
    return chosen.isEmpty() ? QString::fromUtf8(ownBuild) : chosen;
}

QString clientProgram(const QString& build)
{
    return build + "/LumoVenxo.app/Contents/MacOS/LumoVenxo";
}

QString copyApplication(const QString& build, const QString& folder)
{
    QDir().mkpath(folder);
    // Also nonzero when cp itself could not be started.
    if (QProcess::execute("cp", { "-a", build + "/LumoVenxo.app", folder }) != 0)
        return QString();
    const QString resources = folder + "/LumoVenxo.app/Contents/Resources";
    // cp -a keeps symbolic links. Should config.json be one, this removes just the link, and a
    // later write cannot reach the file it points to.
    QFile::remove(resources + "/config.json");
    return resources;
}

School::School(const QString& build, const QString& road)
{
    const quint16 port = freePort();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DEMO_ENTER", road);
    env.insert("DEMO_ENTER_DELAY_MS", "300");
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(build + "/bin/demo-school", { QString::number(port), QString::number(freePort()) });
    // Waits at most 5 s for the school's first output.
    m_process.waitForReadyRead(5000);
    m_base = QStringLiteral("http://127.0.0.1:%1").arg(port);
}

School::~School()
{
    m_process.terminate();
    // The school gets 5 s to end by itself before it is killed; the second wait lets QProcess see
    // the end before it is destroyed. Clients that use base() should be finished by then.
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool School::writeConfig(const QString& sourceDir, const QString& folder) const
{
    QDir().mkpath(folder);
    // Keys not replaced below keep their shipped values. An unreadable file gives an empty object,
    // so the result then holds just the keys set here.
    QJsonObject config = QJsonDocument::fromJson(readFile(sourceDir + "/resources/config.json")).object();
    config["url"] = m_base + "/";
    config["UpdateHost"] = m_base;
    config["homeworkHosts"] = QJsonArray { m_base };
    config["pptHost"] = m_base;
    config["pptHosts"] = QJsonArray { m_base };
    QJsonObject services = config["service"].toObject();
    for (const char* name : { "slicecheck", "learning", "tobrin", "mvpswitch", "mvpclass", "theme" })
        services[name] = m_base;
    // toObject() returned a copy, so the changed object has to be put back; the same goes for the
    // domains below.
    config["service"] = services;
    QJsonObject domains = config["dynamic_ppt_domain_list"].toObject();
    domains["bz"] = QJsonArray { m_base + "/courseware" };
    config["dynamic_ppt_domain_list"] = domains;
    QFile out(folder + "/config.json");
    return out.open(QIODevice::WriteOnly) && out.write(QJsonDocument(config).toJson()) > 0;
}

QProcessEnvironment School::clientEnvironment(const QString& h, const QString& resources) const
{
    // The bench home comes first, so the values inserted here win over it. The resources folder
    // should be the one that writeConfig() filled.
    QProcessEnvironment env = benchHomeEnvironment(h);
    env.insert("LUMO_KEYCHAIN", "memory");
    env.insert("LUMO_RESOURCES_DIR", resources);
    env.insert("LUMO_START_URL", m_base + "/");
    env.insert("QT_QPA_PLATFORM", "xcb");
    return env;
}

} // namespace clientrun
