/*
 * Measures how many frames per second reach a page through the helper, how late they come and what
 * CPU and memory they cost. A Bundle must be prepared first, since it lays out the folder, serves
 * the page and sets the environment the helper starts with. The report then picks the backends and
 * runs each scenario on them with a fresh channel. A run times plain log messages, starts the
 * page's script and collects its stamps in the event loop, then turns them into a Result that is
 * printed beside the speed of a bare memcpy.
 */
#include "FrameBench.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <benchmark/benchmark.h>

#include "ClientRun.h"

#include "cefhost/RendererChannel.h"
#include "cefhost/WebViewChannel.h"
#include "cefhost/WebViewContext.h"

#include "../tests/support/LocalServer.h"
#include "../tests/support/ProcStatus.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace framebench {

// This clock is common to all processes of the machine and does not jump when the date is set, so
// a stamp taken in the helper can be subtracted from a time read here.
long long monotonicNs()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// Takes a copy because it sorts. With an even count the upper of the two middle values is
// returned: 3 for {1, 2, 3, 4}.
double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double memcpyNs(size_t bytes)
{
    // Both buffers are filled here, so their memory is already mapped when the first copy is
    // timed.
    std::vector<char> from(bytes, 7), to(bytes);
    std::vector<double> runs;
    for (int i = 0; i < 2000; ++i) {
        const long long t0 = monotonicNs();
        std::memcpy(to.data(), from.data(), from.size());
        // Nobody reads the copy, so the compiler could drop it. These two calls make it count as
        // used, and they must come before the clock is read again.
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
        runs.push_back(static_cast<double>(monotonicNs() - t0));
    }
    // A few copies that were interrupted by other work do not shift the median, as they would a
    // mean.
    return median(runs);
}

namespace {

// The helper's memory is read after each of its first few seconds, then every few seconds.
const int kRssEvery = 5;

bool copyFile(const QString& from, const QString& to)
{
    // QFile::copy() refuses to overwrite. When there is nothing to remove, the failure does not
    // matter.
    QFile::remove(to);
    return QFile::copy(from, to);
}

bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    // A short write counts as a failure too, since fewer bytes are reported than were given.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

} // namespace

Bundle::Bundle()
    : server(new LocalServer)
{ }

// Defined here because deleting the LocalServer needs its full type, which the header only
// declares.
Bundle::~Bundle() = default;

bool Bundle::prepare(const QString& folder, const char* framework, const char* page)
{
    root = folder;
    const QString appDir = root + "/LumoVenxo.app";
    helperDir = appDir + "/Contents/Frameworks/LumoVenxo Helper.app/Contents/MacOS";
    QDir().mkpath(helperDir);
    QDir().mkpath(appDir + "/Contents/Resources");
    const QString name = QString::fromLatin1(framework) + ".framework";
    const QString renderer = QFileInfo(QStringLiteral(LUMO_HELPER_PROGRAM)).absolutePath() + "/LumoVenxo Renderer.so";
    // The server has to run before config.json is written, because the origin listed there
    // contains its address.
    if (!server->start()) {
        std::fprintf(stderr, "cannot start the page server\n");
        return false;
    }
    server->setReply("GET", "/bench.html", { 200, page, { { "Content-Type", "text/html" } } });
    const QString origin = QString::fromStdString(server->baseUrl());
    pageUrl = origin + "/bench.html";
    // The steps stop at the first failure. QFile::link() fails when the name already exists, so
    // each Bundle needs a fresh folder. The renderer library is copied only when it lies beside
    // the helper program; its absence is no error.
    if (!copyFile(QStringLiteral(LUMO_HELPER_PROGRAM), helperDir + "/LumoVenxo Helper")
        || !QFile::link(QStringLiteral(LUMO_FRAMEWORKS_DIR) + "/" + name, appDir + "/Contents/Frameworks/" + name)
        || !writeFile(appDir + "/Contents/Resources/config.json",
            "{\"version\":\"3.1.0\",\"bridgeOrigins\":[\"" + origin.toUtf8() + "\"]}")
        || (QFile::exists(renderer) && !copyFile(renderer, helperDir + "/LumoVenxo Renderer.so"))) {
        std::fprintf(stderr, "cannot prepare the application folder\n");
        return false;
    }
    // These change the bench's own environment, which the processes it starts later inherit by
    // default. They must therefore be set before a channel starts.
    qputenv("LUMO_RESOURCES_DIR", (appDir + "/Contents/Resources").toLocal8Bit());
    qputenv("HOME", root.toLocal8Bit());
    return true;
}

namespace {

// Waits in the event loop (woken by the channel's messages, or by a timer at the deadline) until done.
bool waitUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    // processEvents() sleeps until some event comes, so without this timer a silent channel would
    // hold it past the deadline.
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(ms);
    // The condition is looked at only between events: a change that comes without one is noticed
    // at the next event or at the deadline.
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // Asked once more, so that what arrived with the last events still counts.
    return done();
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // The index is rounded down and kept inside the list: of 5 values, p = 0.5 gives index 2, and
    // p = 1 gives 5, cut to 4.
    return values[std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size())))];
}

// CPU time in ns of the live threads of a process (the scheduler's count, finer than the ticks of /proc/<pid>/stat).
long long cpuNsOf(qint64 pid)
{
    long long ns = 0;
    const QString tasks = QString("/proc/%1/task").arg(pid);
    for (const QString& tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        ns += clientrun::readFile(tasks + "/" + tid + "/schedstat").split(' ').value(0).toLongLong();
    return ns;
}

// The same of the page's process and of every process of the run (this one and all below it).
struct Cpu
{
    long long pageNs = 0, allNs = 0;
};

Cpu cpuNow(qint64 pagePid)
{
    Cpu cpu;
    // The sample serves to find the processes; their times are read again one by one below.
    const clientrun::Sample tree = clientrun::sample(QCoreApplication::applicationPid());
    for (auto it = tree.processes.begin(); it != tree.processes.end(); ++it) {
        // The key starts with the pid: "812 name" gives 812.
        const qint64 pid = it.key().section(' ', 0, 0).toLongLong();
        const long long ns = cpuNsOf(pid);
        cpu.allNs += ns;
        if (pid == pagePid)
            cpu.pageNs = ns;
    }
    return cpu;
}

} // namespace

// Returns false as soon as a step fails or times out, and result is then incomplete. The bundle
// must have been prepared.
bool run(const Bundle& bundle, bool webkit, const char* scenarioVariable, const Run& spec, Result& result)
{
    const QString scenarioFile = bundle.root + "/scenario.json";
    if (!writeFile(scenarioFile, spec.scenario))
        return false;
    // Set before the channel starts, so that the helper can inherit it.
    qputenv(scenarioVariable, scenarioFile.toLocal8Bit());
    std::unique_ptr<cefhost::PageChannel> owned;
    std::shared_ptr<cefhost::WebViewContext> webContext;
    if (webkit) {
        cefhost::WebViewOptions options;
        options.extensionDirectory = bundle.helperDir;
        options.program = bundle.helperDir + "/LumoVenxo Helper";
        options.dataDirectory = bundle.root + "/web";
        webContext = std::make_shared<cefhost::WebViewContext>(options);
        owned.reset(new cefhost::WebViewChannel(webContext));
    } else {
        auto* script = new cefhost::RendererChannel();
        script->setProgram(bundle.helperDir + "/LumoVenxo Helper");
        owned.reset(script);
    }
    cefhost::PageChannel& channel = *owned;
    if (!channel.start())
        return false;
    // Arrival time and text of each log message. The time is taken in the handler, so parsing the
    // texts later adds nothing to the latency.
    std::vector<std::pair<long long, std::string>> received;
    QObject::connect(&channel, &cefhost::PageChannel::processMessageReceived, [&](int, CefRefPtr<CefProcessMessage> m) {
        if (m->GetName().ToString() == "msg_log_to_file")
            received.emplace_back(monotonicNs(), m->GetArgumentList()->GetString(0).ToString());
    });
    bool loaded = false;
    // Once a main load has been seen the flag stays set; other loads do not count.
    QObject::connect(&channel, &cefhost::PageChannel::loadEnd,
        [&](int, qint64, bool main, const QString&, int) { loaded = loaded || main; });
    const QString& url = bundle.pageUrl;
    // Both handlers are connected by now, so an early message or load end cannot be missed.
    channel.createBrowser(1, url);
    if (!waitUntil([&] { return loaded; }, 15000))
        return false;

    // One NaBridge.log message alone: half the round trip of a script that sends it.
    std::vector<double> trips;
    for (int i = 0; i < 200; ++i) {
        // Clearing before each ping leaves one message under way at a time, so front() is its
        // answer.
        received.clear();
        const long long t0 = monotonicNs();
        channel.executeJavaScript(1, "NaBridge.log('ping')", url);
        if (!waitUntil([&] { return !received.empty(); }, 5000))
            return false;
        trips.push_back(static_cast<double>(received.front().first - t0));
    }
    // The trip covers the script's way to the page and the message's way back. Half of it stands
    // for one way: 80 us there and back gives 40 us.
    const double ownNs = median(trips) / 2;

    // Otherwise the last ping would pass for the first stamp of a frame.
    received.clear();
    const int benchSeconds = qEnvironmentVariableIntValue("LUMO_BENCH_SECONDS");
    // An unset, zero or unreadable variable leaves the scenario's own length in force.
    const int runSeconds = benchSeconds > 0 ? benchSeconds : spec.seconds;
    channel.executeJavaScript(1, QString("start(%1)").arg(spec.start), url);
    // CPU from the first stamp on (the page's start and the helper's first frames stay out) to the last.
    const qint64 pagePid = channel.processId();
    Cpu first, last;
    long long firstAt = 0, lastAt = 0;
    if (!waitUntil([&] { return !received.empty(); }, 15000)) {
        std::fprintf(stderr, "no frame reached the page\n");
        return false;
    }
    first = cpuNow(pagePid);
    firstAt = monotonicNs();
    // At least 1 here, since the wait above ended with a stamp. Reading the CPU does not run the
    // event loop, so the stamps counted are those that came before the window.
    const size_t skipped = received.size();
    if (runSeconds > 0) {
        QElapsedTimer timer;
        timer.start();
        // Resident memory once a second, from the first second on (the page's start allocates).
        for (int s = 1; s <= runSeconds; ++s) {
            // Each wait aims at a mark on the one timer, so the time spent reading memory does not
            // add up over the seconds.
            waitUntil([&] { return timer.elapsed() >= s * 1000LL; }, runSeconds * 1000 + 1000);
            // Without LUMO_BENCH_SECONDS the loop only passes the time and the memory fields stay
            // 0.
            if (benchSeconds <= 0)
                continue;
            const long long kb = procFieldKb(pagePid, "status", "VmRSS");
            // Keeps seconds 1 to 5, then 10, 15 and so on.
            if (s <= kRssEvery || s % kRssEvery == 0)
                result.rssKb.emplace_back(s, kb);
            if (s == 1)
                result.rssStartKb = kb;
            // Rounded up so that a run of one second has a middle too; 20 s gives second 10.
            if (s == (runSeconds + 1) / 2)
                result.rssMidKb = kb;
            result.rssEndKb = kb;
            result.rssMaxKb = std::max(result.rssMaxKb, kb);
        }
    } else {
        // The stamps from before the window do not count towards the goal: with 60 logs and 1
        // skipped it waits for 61. Running out of time is no error yet; the count is checked
        // below.
        waitUntil([&] { return received.size() >= spec.logs + skipped; }, 60000);
    }
    last = cpuNow(pagePid);
    lastAt = monotonicNs();
    // Fixed before the page is told to stop, so that stamps arriving later stay out of the
    // figures.
    const size_t count = received.size();
    channel.executeJavaScript(1, "stop()", url);
    // Fewer than ten stamps inside the window are too few for a rate or a percentile.
    if (count < skipped + 10) {
        std::fprintf(stderr, "too few frames reached the page\n");
        return false;
    }
    // Per stream: the page's count and the SDK's number at the window's first and last stamp.
    struct Span
    {
        // -1 marks a stream that has not been seen yet.
        long long pageFirst = -1, pageLast = 0, sdkFirst = 0, sdkLast = 0;
    };
    std::map<int, Span> streams;
    std::vector<double> latencies;
    bool numbered = true;
    // Begins with the last stamp before the window, which opens the span but adds no latency of
    // its own.
    for (size_t i = skipped - 1; i < count; ++i) {
        long long stamp = 0, n = 0, sdk = 0;
        int stream = 0;
        // A page that logs fewer fields leaves the rest at 0, so without a stream number
        // everything falls to stream 0. One stamp without the SDK's number is enough to make the
        // drop count unknown for the run.
        const int fields = std::sscanf(received[i].second.c_str(), "%lld %lld %lld %d", &stamp, &n, &sdk, &stream);
        numbered = numbered && fields >= 3;
        Span& span = streams[stream];
        if (span.pageFirst < 0) {
            span.pageFirst = n;
            span.sdkFirst = sdk;
        }
        span.pageLast = n;
        span.sdkLast = sdk;
        // What remains is the frame's own way, since the stamp came here by a log message that
        // took about ownNs. With 900 us between stamp and arrival and 40 us for the message, 860
        // us are kept.
        if (i >= skipped)
            latencies.push_back(static_cast<double>(received[i].first - stamp) - ownNs);
    }
    result.frames = 0;
    result.dropped = numbered ? 0 : -1;
    for (const auto& [stream, span] : streams) {
        // The page logs only some of its frames, so the frames are the difference of its counter
        // and not the number of stamps.
        result.frames += span.pageLast - span.pageFirst;
        // If the SDK's number went from 1000 to 1650 and the page's count from 100 to 700, 650
        // were sent, 600 arrived and 50 were dropped.
        if (numbered)
            result.dropped += (span.sdkLast - span.sdkFirst) - (span.pageLast - span.pageFirst);
    }
    const double seconds = static_cast<double>(received[count - 1].first - received[skipped - 1].first) / 1e9;
    result.fps = static_cast<double>(result.frames) / seconds;
    result.latencyNs = median(latencies);
    result.latencyP90Ns = percentile(latencies, 0.9);
    result.ownNs = ownNs;
    // CPU over the sampled window, per frame the page got in it (its rate over the stamps' span).
    const double windowSeconds = static_cast<double>(lastAt - firstAt) / 1e9;
    // The CPU window and the span of the stamps differ a little, so the frames are scaled to it:
    // 60 fps over 10.2 s makes 612. The lower bound avoids a division by zero when no frame was
    // counted.
    const double framesInWindow = std::max(1.0, result.fps * windowSeconds);
    result.pageCpuNs = static_cast<double>(last.pageNs - first.pageNs) / framesInWindow;
    result.allCpuNs = static_cast<double>(last.allNs - first.allNs) / framesInWindow;
    channel.stop(3000);
    // Destroys the channel while received and loaded still exist. Being declared before them,
    // owned would otherwise outlive the variables its handlers write to.
    owned.reset();
    return true;
}

// The first failed run ends the report with false. A missed latency goal is only printed and does
// not change the return value.
bool report(const Bundle& bundle, size_t frameBytes, const char* scenarioVariable, const std::vector<Run>& runs)
{
    const double rawNs = memcpyNs(frameBytes);
    const double rawFps = 1e9 / rawNs;
    std::printf("raw memcpy of %zu bytes: %.2f us, %.0f copies per second\n", frameBytes, rawNs / 1000, rawFps);
    const QByteArray engine = qgetenv("LUMO_BROWSER_ENGINE");
    std::vector<bool> backends;
    // Each name rules out the other backend; an unset or different value keeps both.
    if (engine != "webkit")
        backends.push_back(false);
    if (engine != "script") {
        // Initialised only when WebKit is wanted. Without a display it is skipped, which does not
        // count as a failure.
        if (cefhost::WebViewContext::initialize())
            backends.push_back(true);
        else
            std::printf("WebKit: skipped, no X11 display\n");
    }
    bool missed = false;
    for (const bool webkit : backends) {
        std::printf("\n%s\n", webkit ? "WebKit" : "script host");
        for (const Run& r : runs) {
            Result result;
            if (!run(bundle, webkit, scenarioVariable, r, result))
                return false;
            std::printf("%s: %.1f fps over %lld frames; latency median %.1f us, 90th percentile %.1f us (log message "
                        "alone %.1f us)\n",
                r.name.c_str(), result.fps, result.frames, result.latencyNs / 1000, result.latencyP90Ns / 1000,
                result.ownNs / 1000);
            // CPU per frame times frames per second gives cores: 500 us at 60 fps is 0.03.
            std::printf("  CPU per frame: page process %.1f us, all processes %.1f us (%.3f and %.3f cores)\n",
                result.pageCpuNs / 1000, result.allCpuNs / 1000, result.pageCpuNs * result.fps / 1e9,
                result.allCpuNs * result.fps / 1e9);
            if (r.rate > 0) {
                const double intervalNs = 1e9 / r.rate;
                // The goal looks at the slow end and not at the median: at a rate of 25 the
                // interval is 40 ms, and the 90th percentile must stay below it.
                const bool met = result.latencyP90Ns < intervalNs;
                missed = missed || !met;
                std::printf("  goal: latency under one frame interval (%.1f ms): %s (90th percentile %.2f of it)\n",
                    intervalNs / 1e6, met ? "met" : "MISSED", result.latencyP90Ns / intervalNs);
            } else {
                // A scenario without a rate has no interval to meet, so it is compared with the
                // memcpy: 1000 fps against 2000 copies per second prints 0.5 and 1 : 2.
                std::printf("  ratios: fps %.4f of the raw limit (1 : %.0f); latency %.0f x the raw copy\n",
                    result.fps / rawFps, rawFps / result.fps, result.latencyNs / rawNs);
            }
            // -1 means that the page gave no SDK numbers. The percentage is of dropped and
            // received frames together: 10 and 90 make 10 %.
            if (result.dropped >= 0)
                std::printf("  dropped for the page: %lld frames (%.1f %% of those sent)\n", result.dropped,
                    100.0 * static_cast<double>(result.dropped)
                        / static_cast<double>(std::max(1LL, result.dropped + result.frames)));
            if (result.rssMaxKb > 0)
                std::printf("  helper resident memory: %lld kB after 1 s, %lld kB half-way, %lld kB at the end, %lld "
                            "kB at most\n",
                    result.rssStartKb, result.rssMidKb, result.rssEndKb, result.rssMaxKb);
            // More than five readings means that one from second 10 or later exists, so the time
            // divided by below is not zero.
            if (result.rssKb.size() > kRssEvery) {
                // Flat reads off one line: the growth from the last of the first few seconds on.
                std::string line;
                for (const auto& m : result.rssKb)
                    line += " " + std::to_string(m.first) + ":" + std::to_string(m.second / 1024);
                // The first five readings are one second apart, so this index is second 5. From
                // 100000 kB there to 102048 kB at second 25 the line shows +2.0 MB and +102 kB/s.
                const auto& from = result.rssKb[kRssEvery - 1];
                const auto& to = result.rssKb.back();
                const double grown = static_cast<double>(to.second - from.second);
                std::printf("  helper resident memory (second:MB):%s; from %d s to %d s %+.1f MB (%+.0f kB/s)\n",
                    line.c_str(), from.first, to.first, grown / 1024, grown / (to.first - from.first));
            }
            std::fflush(stdout);
        }
    }
    if (missed)
        std::printf("\nthe latency goal was missed at a lesson rate\n");
    return true;
}

} // namespace framebench
