// The main program from its start to the first drawn page, and the memory of all its processes then, on both
// backends: against the demo school, on the X server DISPLAY names (WebKit needs one; the script host runs there
// too, so that both draw on the same kind of screen). Beside it in the same run, its peers: a bare Qt window (to
// its first paint) and a bare WebKitGTK page loading the same start page (to its load's end).
#include "../BenchHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Resident memory of pid and every process below it, in KiB.
long long treeRssKiB(qint64 pid)
{
    long long total = 0;
    const QByteArray status = readFile(QString("/proc/%1/status").arg(pid));
    const int at = status.indexOf("VmRSS:");
    if (at >= 0)
        total += status.mid(at + 6, status.indexOf('\n', at) - at - 6).trimmed().split(' ').first().toLongLong();
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        const QByteArray stat = readFile("/proc/" + entry + "/stat");
        const int close = stat.lastIndexOf(')');
        if (close < 0)
            continue;
        const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
        if (fields.size() > 1 && fields.at(1).toLongLong() == pid)
            total += treeRssKiB(entry.toLongLong());
    }
    return total;
}

quint16 freePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost) ? probe.serverPort() : 0;
}

enum class Program {
    ScriptHost,
    WebKit,
    BareQtWindow,
    BareWebKitPage,
};

void BM_StartToFirstDrawnPage(benchmark::State& state)
{
    const auto kind = static_cast<Program>(state.range(0));
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no X11 display");
        return;
    }
    const QString build = QStringLiteral(LUMO_BUILD_DIR);
    const quint16 port = freePort();
    QProcess school;
    school.start(build + "/bin/demo-school", { QString::number(port) });
    school.waitForReadyRead(5000);
    const QString url = QStringLiteral("http://127.0.0.1:%1/").arg(port);
    QTemporaryDir home;
    QDir().mkpath(home.path() + "/Resources");
    QJsonObject config
        = QJsonDocument::fromJson(readFile(QStringLiteral(LUMO_SOURCE_DIR) + "/resources/config.json")).object();
    config["url"] = url;
    config["UpdateHost"] = url.chopped(1);
    QFile out(home.path() + "/Resources/config.json");
    out.open(QIODevice::WriteOnly);
    out.write(QJsonDocument(config).toJson());
    out.close();
    QString program = build + "/LumoVenxo.app/Contents/MacOS/LumoVenxo";
    QStringList arguments;
    if (kind == Program::BareQtWindow || kind == Program::BareWebKitPage) {
        program = build + (kind == Program::BareQtWindow ? "/bench/bench_bare_qt_window" : "/bench/bench_bare_webkit");
        arguments << url;
        if (kind == Program::BareWebKitPage)
            arguments << "0"
                      << "--size"
                      << "1440x900";
    }
    double totalMs = 0;
    long long totalKiB = 0;
    int runs = 0;
    for (auto _ : state) {
        QProcessEnvironment env = benchHomeEnvironment(home.path() + QStringLiteral("/run%1").arg(runs));
        env.insert("LUMO_KEYCHAIN", "memory");
        env.insert("LUMO_RESOURCES_DIR", home.path() + "/Resources");
        env.insert("LUMO_START_URL", url);
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("LUMO_BROWSER_ENGINE", kind == Program::ScriptHost ? "script" : "webkit");
        QProcess process;
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        QByteArray output;
        const QByteArray drawn = "--- \"" + url.toUtf8() + "\"";
        QElapsedTimer timer;
        timer.start();
        process.start(program, arguments);
        while (!output.contains(drawn) && timer.elapsed() < 60000) {
            process.waitForReadyRead(20);
            output += process.readAll();
        }
        const double ms = timer.nsecsElapsed() / 1e6;
        state.SetIterationTime(ms / 1000);
        // Memory once the page settled.
        QThread::msleep(1500);
        totalKiB += treeRssKiB(process.processId());
        totalMs += ms;
        ++runs;
        process.terminate();
        process.waitForFinished(15000);
    }
    state.counters["start_to_page_ms"] = runs ? totalMs / runs : 0;
    state.counters["memory_MiB"] = runs ? totalKiB / 1024.0 / runs : 0;
    school.terminate();
    school.waitForFinished(5000);
}

} // namespace

// Argument 0: the client on the script host, 1: the client on WebKit, 2: the bare Qt window, 3: the bare WebKitGTK
// page.
BENCHMARK(BM_StartToFirstDrawnPage)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
