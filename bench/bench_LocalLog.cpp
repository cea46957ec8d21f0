// The local log: what one log call costs its caller, and how many lines a second the writer thread gets into
// the file. Runs in a temporary home with the message handler the client has: where the log echoes its lines
// (LUMO_LOG_ECHO=1, or a debug build), they go to this program's standard error.
#include "CLocalLog.h"

#include <QDateTime>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <sys/stat.h>

namespace {

const QString kText = QStringLiteral("qos event_id=app_bench, msg=a line of ordinary length for the log");
// "MM/dd hh:mm:ss_zzz " + text + "\r\n"
const qint64 kLineBytes = 19 + kText.toUtf8().size() + 2;

void BM_LogCall(benchmark::State& state)
{
    CLocalLog* log = CLocalLog::ShareInstance();
    for (auto _ : state)
        log->log(kText);
    log->flush();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogCall)->ThreadRange(1, 4)->UseRealTime();

// The same call with TZ unset (the zone comes from /etc/localtime) and with TZ set: the time stamp must not
// cost more when the zone is not named in the environment.
void setTz(const char* tz)
{
    if (tz)
        setenv("TZ", tz, 1);
    else
        unsetenv("TZ");
    tzset();
}

// The call with the zone and the echo setting given (null: unset), in a log made anew for them.
void logCallWith(benchmark::State& state, const char* tz, const char* echo)
{
    setTz(tz);
    if (echo)
        setenv("LUMO_LOG_ECHO", echo, 1);
    CLocalLog::PureInstance();
    CLocalLog* log = CLocalLog::ShareInstance();
    for (auto _ : state)
        log->log(kText);
    log->flush();
    state.SetItemsProcessed(state.iterations());
    unsetenv("LUMO_LOG_ECHO");
    setTz(nullptr);
    CLocalLog::PureInstance();
    CLocalLog::ShareInstance();
}
// As the client makes it: TZ unset, the echo as the build has it.
BENCHMARK_CAPTURE(logCallWith, client, nullptr, nullptr)->UseRealTime();
BENCHMARK_CAPTURE(logCallWith, TZ_set, "Europe/Berlin", nullptr)->UseRealTime();
BENCHMARK_CAPTURE(logCallWith, TZ_set_no_echo, "Europe/Berlin", "0")->UseRealTime();
BENCHMARK_CAPTURE(logCallWith, echo_to_stderr, nullptr, "1")->UseRealTime();

// For comparison: the stamp as a conversion through QDateTime, which reads the zone again on every call when TZ
// is unset.
void qtStampWithTz(benchmark::State& state, const char* tz)
{
    setTz(tz);
    for (auto _ : state)
        benchmark::DoNotOptimize(QDateTime::currentDateTime().toString(QStringLiteral("MM/dd hh:mm:ss_zzz ")));
    setTz(nullptr);
}
BENCHMARK_CAPTURE(qtStampWithTz, TZ_unset, nullptr);
BENCHMARK_CAPTURE(qtStampWithTz, TZ_set, "Europe/Berlin");

void BM_LogCallFormatted(benchmark::State& state)
{
    CLocalLog* log = CLocalLog::ShareInstance();
    int i = 0;
    for (auto _ : state)
        log->log("qos event_id=%s, msg=%d", "app_bench", ++i);
    log->flush();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogCallFormatted);

// The bytes of the log file, and which file it is: at its cap the log moves it aside (".1" before ".txt") and goes
// on in a new one of the same name.
struct LogFile
{
    qint64 bytes = 0;
    ino_t inode = 0;
};

LogFile logFile(const QString& path)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return { st.st_size, st.st_ino };
}

// Bytes written since start into the log at path, across one move aside (a batch of N lines is far below the cap).
qint64 writtenSince(const LogFile& start, const QString& path, const QString& movedAside)
{
    const LogFile now = logFile(path);
    if (now.inode == start.inode)
        return now.bytes - start.bytes;
    const LogFile old = logFile(movedAside);
    return (old.inode == start.inode ? old.bytes - start.bytes : 0) + now.bytes;
}

// Queue N lines and wait until the writer thread has put them all into the file.
void BM_WriterThroughput(benchmark::State& state)
{
    CLocalLog* log = CLocalLog::ShareInstance();
    const QString path = log->logPathFileName();
    const QString movedAside = path.left(path.size() - 4) + QStringLiteral(".1.txt");
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const LogFile start = logFile(path);
        for (int i = 0; i < n; ++i)
            log->log(kText);
        // Fewer than ten lines wait for the timer, which does not run here: the last of them are flushed.
        while (writtenSince(start, path, movedAside) < (n - 9) * kLineBytes)
            QThread::usleep(50);
        log->flush();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_WriterThroughput)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    setenv("HOME", home.path().toLocal8Bit().constData(), 1);
    setenv("XDG_STATE_HOME", (home.path() + "/.local/state").toLocal8Bit().constData(), 1);
    CLocalLog::ShareInstance(); // created once here: creation is not meant for several threads at once

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    CLocalLog::PureInstance();
    return 0;
}
