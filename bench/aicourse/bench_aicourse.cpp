// CPU of the AI course: the demo's AI lesson in the real client (all its processes) for a fixed time, beside the same
// lesson page in a bare WebKitGTK window fed the same frames by a script (bench_bare_webkit, bare-bridge.js), in the
// same run on the X server DISPLAY names. Prints CPU seconds per second of lesson for each process and the busiest
// threads, and the ratio of the client to the bare page.
//   LUMO_BENCH_SECONDS (20): the measured time; LUMO_BENCH_RENDERINGS ("auto,gpu"): the client's runs, each with
//   LUMO_WEB_RENDERING set to it ("auto" leaves the choice to the client).
#include "../BenchHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// utime + stime in clock ticks and the parent of one /proc/<pid>/stat (or task stat) text.
struct Stat
{
    qint64 parent = -1;
    qint64 ticks = 0;
    QString name;
};

Stat parseStat(const QByteArray& stat)
{
    Stat s;
    const int open = stat.indexOf('('), close = stat.lastIndexOf(')');
    if (open < 0 || close < 0)
        return s;
    s.name = QString::fromUtf8(stat.mid(open + 1, close - open - 1));
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    if (fields.size() > 13) {
        s.parent = fields.at(1).toLongLong();
        s.ticks = fields.at(11).toLongLong() + fields.at(12).toLongLong();
    }
    return s;
}

// Ticks per process and per thread of pid and everything below it; keys "pid name" and "pid name/thread".
struct Sample
{
    QMap<QString, qint64> processes;
    QMap<QString, qint64> threads;
};

void sampleTree(qint64 pid, const QMap<qint64, QList<qint64>>& children, Sample& out)
{
    const Stat s = parseStat(readFile(QString("/proc/%1/stat").arg(pid)));
    if (s.parent < 0)
        return;
    QString name = s.name;
    const QByteArray cmdline = readFile(QString("/proc/%1/cmdline").arg(pid));
    if (cmdline.contains("--type=renderer"))
        name += " (renderer)";
    const QString key = QString("%1 %2").arg(pid).arg(name);
    out.processes[key] = s.ticks;
    for (const QString& tid : QDir(QString("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const Stat t = parseStat(readFile(QString("/proc/%1/task/%2/stat").arg(pid).arg(tid)));
        // Worker threads of one kind (llvmpipe-0, llvmpipe-1, ...) count together.
        QString thread = t.name;
        thread.remove(QRegularExpression("[-:]?[0-9]+$"));
        out.threads[key + "/" + thread] += t.ticks;
    }
    for (qint64 child : children.value(pid))
        sampleTree(child, children, out);
}

Sample sample(qint64 root)
{
    QMap<qint64, QList<qint64>> children;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (number)
            children[parseStat(readFile("/proc/" + entry + "/stat")).parent].append(pid);
    }
    Sample out;
    sampleTree(root, children, out);
    return out;
}

// Prints the CPU of each process and the five busiest threads between two samples; returns the total in cores.
double report(const char* title, const Sample& a, const Sample& b, double seconds)
{
    const double tick = double(sysconf(_SC_CLK_TCK));
    std::printf("\n%s: CPU seconds per second over %.0f s\n", title, seconds);
    double total = 0;
    for (auto it = b.processes.begin(); it != b.processes.end(); ++it) {
        const double cores = (it.value() - a.processes.value(it.key())) / tick / seconds;
        total += cores;
        if (cores >= 0.005)
            std::printf("  %-60s %6.3f\n", qPrintable(it.key().section(' ', 1)), cores);
    }
    QList<QPair<double, QString>> threads;
    for (auto it = b.threads.begin(); it != b.threads.end(); ++it)
        threads.append({ (it.value() - a.threads.value(it.key())) / tick / seconds, it.key().section(' ', 1) });
    std::sort(threads.begin(), threads.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
    for (int i = 0; i < threads.size() && i < 5 && threads.at(i).first >= 0.005; ++i)
        std::printf("    thread %-51s %6.3f\n", qPrintable(threads.at(i).second), threads.at(i).first);
    std::printf("  %-60s %6.3f\n", "total", total);
    std::fflush(stdout);
    return total;
}

quint16 freePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost) ? probe.serverPort() : 0;
}

// Every log file of a folder, concatenated.
QByteArray logText(const QString& folder)
{
    QByteArray all;
    for (const QString& name :
        QDir(folder).entryList({ QStringLiteral("*.log"), QStringLiteral("*.txt") }, QDir::Files, QDir::Name))
        all += readFile(folder + "/" + name);
    return all;
}

// Waits until the process's output, or the log files in logFolder, have the text (or the time is over); out gets
// the output and the logs.
bool waitFor(QProcess& p, QByteArray& out, const QByteArray& text, int ms, const QString& logFolder = QString())
{
    QElapsedTimer timer;
    timer.start();
    QByteArray output;
    while (timer.elapsed() < ms && p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(50);
        output += p.readAll();
        out = output + (logFolder.isEmpty() ? QByteArray() : logText(logFolder));
        if (out.contains(text))
            return true;
    }
    return false;
}

// Keeps reading a process's output for ms, so that it never blocks on a full pipe.
void drain(QProcess& p, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        p.waitForReadyRead(50);
        p.readAll();
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "bench_aicourse: no X11 display (DISPLAY)\n");
        return 1;
    }
    const int seconds
        = qEnvironmentVariableIsSet("LUMO_BENCH_SECONDS") ? qEnvironmentVariableIntValue("LUMO_BENCH_SECONDS") : 20;
    const QStringList renderings
        = QString::fromUtf8(qgetenv("LUMO_BENCH_RENDERINGS").isEmpty() ? "auto,gpu" : qgetenv("LUMO_BENCH_RENDERINGS"))
              .split(',', Qt::SkipEmptyParts);
    const QString build = QStringLiteral(LUMO_BUILD_DIR);
    QTemporaryDir root;

    // The school takes the AI-course road by itself; its teacher says one line and stays.
    const quint16 port = freePort();
    QProcess school;
    QProcessEnvironment schoolEnv = QProcessEnvironment::systemEnvironment();
    schoolEnv.insert("DEMO_ENTER", "aicourse");
    schoolEnv.insert("DEMO_ENTER_DELAY_MS", "300");
    school.setProcessEnvironment(schoolEnv);
    school.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    school.start(build + "/bin/demo-school", { QString::number(port), QString::number(freePort()) });
    school.waitForReadyRead(5000);
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);

    QDir().mkpath(root.path() + "/Resources");
    QJsonObject config
        = QJsonDocument::fromJson(readFile(QStringLiteral(LUMO_SOURCE_DIR) + "/resources/config.json")).object();
    config["url"] = base + "/";
    config["UpdateHost"] = base;
    QJsonObject services = config["service"].toObject();
    for (const char* name : { "slicecheck", "learning", "tobrin", "mvpswitch", "mvpclass", "theme" })
        services[name] = base;
    config["service"] = services;
    QFile out(root.path() + "/Resources/config.json");
    out.open(QIODevice::WriteOnly);
    out.write(QJsonDocument(config).toJson());
    out.close();
    QFile scenario(root.path() + "/nimbra.json");
    scenario.open(QIODevice::WriteOnly);
    scenario.write(R"({"teacherMs": 500, "lessonMs": 600000, "lesson": ["Hello! Today we count apples.", "Bye."]})");
    scenario.close();

    std::printf("bench_aicourse: %d s of the AI lesson, load average %s", seconds,
        readFile("/proc/loadavg").left(15).constData());
    std::printf("\n");
    int run = 0;
    double client = 0;
    for (const QString& rendering : renderings) {
        const QString home = root.path() + QString("/home%1").arg(run++);
        QProcessEnvironment env = benchHomeEnvironment(home);
        env.insert("LUMO_KEYCHAIN", "memory");
        env.insert("LUMO_RESOURCES_DIR", root.path() + "/Resources");
        env.insert("LUMO_START_URL", base + "/");
        env.insert("LUMO_NIMBRA_SCENARIO", scenario.fileName());
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("LUMO_BROWSER_ENGINE", "webkit");
        if (rendering != QLatin1String("auto"))
            env.insert("LUMO_WEB_RENDERING", rendering);
        QProcess program;
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(build + "/LumoVenxo.app/Contents/MacOS/LumoVenxo", QStringList());
        QByteArray output;
        const QString logs = home + "/.local/state/Logs/BRENZO";
        if (!waitFor(program, output, "/aicourse/", 60000, logs)) {
            std::fprintf(
                stderr, "bench_aicourse: the client did not open the AI lesson\n%s\n", output.right(2000).constData());
            return 1;
        }
        drain(program, 5000); // entering, devices, the teacher
        const QRegularExpression chosen("web rendering: [^\n]*");
        const QString line = chosen.match(QString::fromUtf8(output + logText(logs))).captured(0);
        const Sample a = sample(program.processId());
        drain(program, seconds * 1000);
        const Sample b = sample(program.processId());
        const QByteArray title = "client, LUMO_WEB_RENDERING=" + rendering.toUtf8()
            + (line.isEmpty() ? QByteArray() : " (" + line.toUtf8() + ")");
        const double total = report(title.constData(), a, b, seconds);
        if (rendering == renderings.first())
            client = total;
        program.terminate();
        if (!program.waitForFinished(15000))
            program.kill();
    }

    // The same page in a bare WebKitGTK window, at its default rendering and drawn in software.
    double bare = 0, bareSoftware = 0;
    for (const bool software : { false, true }) {
        QProcess peer;
        peer.setProcessEnvironment(benchHomeEnvironment(root.path() + QString("/bare%1").arg(software)));
        peer.setProcessChannelMode(QProcess::MergedChannels);
        QStringList args { base + "/aicourse/", QString::number(seconds + 10), "--script",
            QStringLiteral(LUMO_SOURCE_DIR) + "/bench/aicourse/bare-bridge.js" };
        if (software)
            args << "--software";
        peer.start(build + "/bench/bench_bare_webkit", args);
        QByteArray output;
        if (!waitFor(peer, output, "loaded", 30000)) {
            std::fprintf(stderr, "bench_aicourse: the bare page did not load\n%s\n", output.constData());
            return 1;
        }
        drain(peer, 5000);
        const Sample a = sample(peer.processId());
        drain(peer, seconds * 1000);
        const Sample b = sample(peer.processId());
        const double total
            = report(software ? "bare WebKitGTK page, drawn in software" : "bare WebKitGTK page, default rendering", a,
                b, seconds);
        (software ? bareSoftware : bare) = total;
        peer.kill();
        peer.waitForFinished(5000);
    }
    std::printf("\nclient (%s) / bare page: %.2f at its default rendering, %.2f drawn in software\n",
        qPrintable(renderings.first()), bare > 0 ? client / bare : 0.0, bareSoftware > 0 ? client / bareSoftware : 0.0);
    school.terminate();
    school.waitForFinished(5000);
    return 0;
}
