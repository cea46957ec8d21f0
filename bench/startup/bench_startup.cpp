// The main program from its start to the first drawn page, and the memory of all its processes then, on both
// backends: against the demo school, on the X server DISPLAY names (WebKit needs one; the script host runs there
// too, so that both draw on the same kind of screen). Beside it in the same run, its peers: a bare Qt window (to
// its first paint) and a bare WebKitGTK page loading the same start page (to its load's end) with the client's
// drawing choice (software or GPU, read from the client's log).
//
// Every program runs once to warm the caches, then LUMO_BENCH_ROUNDS rounds (5) run each once, their order turned
// by one place each round; each benchmark reports the median of its runs (and the client on WebKit its median
// against the bare page's). LUMO_BENCH_BUILD_DIR: further builds separated by ':' whose clients on WebKit run in the
// same rounds (the first one replaces this build's client), each reported as its own benchmark.
#include "../BenchHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Resident memory of pid and every process below it, in KiB (0 for no process): /proc is read once.
long long treeRssKiB(qint64 pid)
{
    if (pid <= 0)
        return 0;
    std::vector<std::pair<qint64, qint64>> parents; // (process, its parent)
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 id = entry.toLongLong(&number);
        if (!number)
            continue;
        const QByteArray stat = readFile("/proc/" + entry + "/stat");
        const int close = stat.lastIndexOf(')');
        if (close < 0)
            continue;
        const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
        if (fields.size() > 1)
            parents.emplace_back(id, fields.at(1).toLongLong());
    }
    long long total = 0;
    std::vector<qint64> pending { pid };
    while (!pending.empty()) {
        const qint64 id = pending.back();
        pending.pop_back();
        const QByteArray status = readFile(QString("/proc/%1/status").arg(id));
        const int at = status.indexOf("VmRSS:");
        if (at >= 0)
            total += status.mid(at + 6, status.indexOf('\n', at) - at - 6).trimmed().split(' ').first().toLongLong();
        for (const auto& [child, parent] : parents) {
            if (parent == id)
                pending.push_back(child);
        }
    }
    return total;
}

quint16 freePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost) ? probe.serverPort() : 0;
}

enum Program {
    ScriptHost,
    WebKit,
    BareQtWindow,
    BareWebKitPage,
    // The clients on WebKit of the further builds follow.
    FirstOtherBuild,
};

// The builds whose clients run: LUMO_BENCH_BUILD_DIR's, else this one.
QStringList clientBuilds()
{
    const QStringList chosen = qEnvironmentVariable("LUMO_BENCH_BUILD_DIR").split(':', Qt::SkipEmptyParts);
    return chosen.isEmpty() ? QStringList { QStringLiteral(LUMO_BUILD_DIR) } : chosen;
}

struct Run
{
    double ms = 0;
    double mib = 0;
};

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

class Rounds
{
public:
    static Rounds& shared()
    {
        static Rounds rounds;
        return rounds;
    }

    const std::vector<Run>& runs(int kind) const { return m_runs[size_t(kind)]; }
    const QString& error() const { return m_error; }
    bool software() const { return m_software; }

private:
    Rounds()
    {
        if (!std::getenv("DISPLAY")) {
            m_error = QStringLiteral("no X11 display");
            return;
        }
        const quint16 port = freePort();
        m_school.start(m_build + "/bin/demo-school", { QString::number(port) });
        m_school.waitForReadyRead(5000);
        m_url = QStringLiteral("http://127.0.0.1:%1/").arg(port);
        QDir().mkpath(m_home.path() + "/Resources");
        QJsonObject config
            = QJsonDocument::fromJson(readFile(QStringLiteral(LUMO_SOURCE_DIR) + "/resources/config.json")).object();
        config["url"] = m_url;
        config["UpdateHost"] = m_url.chopped(1);
        QFile out(m_home.path() + "/Resources/config.json");
        out.open(QIODevice::WriteOnly);
        out.write(QJsonDocument(config).toJson());
        out.close();

        // The warm-up: the client on WebKit first, so that the bare page gets its drawing choice.
        const QString warmHome = runOnce(WebKit).second;
        m_software = logsSay(warmHome, "web rendering: software");
        const int programs = FirstOtherBuild + int(m_clients.size()) - 1;
        m_runs.resize(size_t(programs));
        for (int kind = ScriptHost; kind < programs && m_error.isEmpty(); ++kind) {
            if (kind != WebKit)
                runOnce(kind);
        }
        const int count = qEnvironmentVariableIsSet("LUMO_BENCH_ROUNDS")
            ? std::max(1, qEnvironmentVariableIntValue("LUMO_BENCH_ROUNDS"))
            : 5;
        for (int round = 0; round < count && m_error.isEmpty(); ++round) {
            for (int place = 0; place < programs; ++place) {
                const int kind = (round + place) % programs;
                m_runs[size_t(kind)].push_back(runOnce(kind).first);
            }
        }
        m_school.terminate();
        m_school.waitForFinished(5000);
    }

    static bool logsSay(const QString& home, const QByteArray& text)
    {
        QDirIterator it(home, { QStringLiteral("*.txt") }, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            if (readFile(it.next()).contains(text))
                return true;
        }
        return false;
    }

    // One start in a home of its own (returned with the run).
    std::pair<Run, QString> runOnce(int kind)
    {
        const QString home = m_home.path() + QStringLiteral("/run%1").arg(m_started++);
        const int build = kind >= FirstOtherBuild ? kind - FirstOtherBuild + 1 : 0;
        QString program = m_clients.at(build) + "/LumoVenxo.app/Contents/MacOS/LumoVenxo";
        QStringList arguments;
        if (kind == BareQtWindow) {
            program = m_build + "/bench/bench_bare_qt_window";
            arguments << m_url;
        } else if (kind == BareWebKitPage) {
            program = m_build + "/bench/bench_bare_webkit";
            arguments << m_url << "0"
                      << "--size"
                      << "1440x900";
            if (m_software)
                arguments << "--software";
        }
        QProcessEnvironment env = benchHomeEnvironment(home);
        env.insert("LUMO_KEYCHAIN", "memory");
        env.insert("LUMO_RESOURCES_DIR", m_home.path() + "/Resources");
        env.insert("LUMO_START_URL", m_url);
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("LUMO_BROWSER_ENGINE", kind == ScriptHost ? "script" : "webkit");
        QProcess process;
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        QByteArray output;
        const QByteArray drawn = "--- \"" + m_url.toUtf8() + "\"";
        QElapsedTimer timer;
        timer.start();
        process.start(program, arguments);
        bool ended = false;
        while (!output.contains(drawn) && !ended && timer.elapsed() < 60000) {
            ended = !process.waitForReadyRead(20) && process.state() == QProcess::NotRunning;
            output += process.readAll();
        }
        Run run;
        run.ms = timer.nsecsElapsed() / 1e6;
        if (!output.contains(drawn) && m_error.isEmpty())
            m_error = QStringLiteral("%1 %2 without its page").arg(program, ended ? "ended" : "ran 60 s");
        // Memory once the page settled, while the program still runs (one that ended has none to measure).
        if (!process.waitForFinished(1500))
            run.mib = treeRssKiB(process.processId()) / 1024.0;
        process.terminate();
        process.waitForFinished(15000);
        return { run, home };
    }

    const QString m_build = QStringLiteral(LUMO_BUILD_DIR);
    const QStringList m_clients = clientBuilds();
    QProcess m_school;
    QString m_url;
    QTemporaryDir m_home;
    int m_started = 0;
    bool m_software = false;
    QString m_error;
    std::vector<std::vector<Run>> m_runs;
};

std::vector<double> field(const std::vector<Run>& runs, double Run::*member)
{
    std::vector<double> values;
    for (const Run& run : runs)
        values.push_back(run.*member);
    return values;
}

void BM_StartToFirstDrawnPage(benchmark::State& state)
{
    const int kind = int(state.range(0));
    const Rounds& rounds = Rounds::shared();
    if (!rounds.error().isEmpty()) {
        state.SkipWithError(rounds.error().toUtf8().constData());
        return;
    }
    const std::vector<double> ms = field(rounds.runs(kind), &Run::ms);
    for (auto _ : state)
        state.SetIterationTime(median(ms) / 1000);
    state.counters["start_to_page_ms"] = median(ms);
    state.counters["min_ms"] = ms.empty() ? 0 : *std::min_element(ms.begin(), ms.end());
    state.counters["max_ms"] = ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end());
    state.counters["memory_MiB"] = median(field(rounds.runs(kind), &Run::mib));
    state.counters["runs"] = static_cast<double>(ms.size());
    const bool client = kind == WebKit || kind >= FirstOtherBuild;
    if (client || kind == BareWebKitPage)
        state.counters["software"] = rounds.software() ? 1 : 0;
    if (client) {
        const double bare = median(field(rounds.runs(BareWebKitPage), &Run::ms));
        state.counters["vs_bare_webkit"] = bare > 0 ? median(ms) / bare : 0;
    }
}

} // namespace

// Argument 0: the client on the script host, 1: the client on WebKit, 2: the bare Qt window, 3: the bare WebKitGTK
// page, 4 and on: the clients on WebKit of the further builds.
BENCHMARK(BM_StartToFirstDrawnPage)
    ->Arg(ScriptHost)
    ->Arg(WebKit)
    ->Arg(BareQtWindow)
    ->Arg(BareWebKitPage)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const QStringList builds = clientBuilds();
    for (int b = 1; b < builds.size(); ++b) {
        benchmark::RegisterBenchmark(
            ("BM_StartToFirstDrawnPage/" + builds.at(b).toStdString()).c_str(), BM_StartToFirstDrawnPage)
            ->Arg(FirstOtherBuild + b - 1)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
