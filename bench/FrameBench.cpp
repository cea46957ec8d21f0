#include "FrameBench.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <benchmark/benchmark.h>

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
#include <memory>
#include <string>

namespace framebench {

long long monotonicNs()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double memcpyNs(size_t bytes)
{
    std::vector<char> from(bytes, 7), to(bytes);
    std::vector<double> runs;
    for (int i = 0; i < 2000; ++i) {
        const long long t0 = monotonicNs();
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
        runs.push_back(static_cast<double>(monotonicNs() - t0));
    }
    return median(runs);
}

namespace {

// The helper's memory is read after each of its first few seconds, then every few seconds.
const int kRssEvery = 5;

bool copyFile(const QString& from, const QString& to)
{
    QFile::remove(to);
    return QFile::copy(from, to);
}

bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

} // namespace

Bundle::Bundle()
    : server(new LocalServer)
{ }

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
    if (!server->start()) {
        std::fprintf(stderr, "cannot start the page server\n");
        return false;
    }
    server->setReply("GET", "/bench.html", { 200, page, { { "Content-Type", "text/html" } } });
    const QString origin = QString::fromStdString(server->baseUrl());
    pageUrl = origin + "/bench.html";
    if (!copyFile(QStringLiteral(LUMO_HELPER_PROGRAM), helperDir + "/LumoVenxo Helper")
        || !QFile::link(QStringLiteral(LUMO_FRAMEWORKS_DIR) + "/" + name, appDir + "/Contents/Frameworks/" + name)
        || !writeFile(appDir + "/Contents/Resources/config.json",
            "{\"version\":\"3.1.0\",\"bridgeOrigins\":[\"" + origin.toUtf8() + "\"]}")
        || (QFile::exists(renderer) && !copyFile(renderer, helperDir + "/LumoVenxo Renderer.so"))) {
        std::fprintf(stderr, "cannot prepare the application folder\n");
        return false;
    }
    qputenv("LUMO_RESOURCES_DIR", (appDir + "/Contents/Resources").toLocal8Bit());
    qputenv("HOME", root.toLocal8Bit());
    return true;
}

bool run(const Bundle& bundle, const char* scenarioVariable, const QByteArray& scenario, size_t logs, Result& result)
{
    const QString scenarioFile = bundle.root + "/scenario.json";
    if (!writeFile(scenarioFile, scenario))
        return false;
    qputenv(scenarioVariable, scenarioFile.toLocal8Bit());
    std::unique_ptr<cefhost::PageChannel> owned;
    std::shared_ptr<cefhost::WebViewContext> webContext;
    if (qgetenv("LUMO_BROWSER_ENGINE") == "webkit") {
        if (!cefhost::WebViewContext::initialize()) {
            std::fprintf(stderr, "no X11 display for WebKit\n");
            return false;
        }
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
    std::vector<std::pair<long long, std::string>> received;
    QObject::connect(&channel, &cefhost::PageChannel::processMessageReceived, [&](int, CefRefPtr<CefProcessMessage> m) {
        if (m->GetName().ToString() == "msg_log_to_file")
            received.emplace_back(monotonicNs(), m->GetArgumentList()->GetString(0).ToString());
    });
    bool loaded = false;
    QObject::connect(&channel, &cefhost::PageChannel::loadEnd,
        [&](int, qint64, bool main, const QString&, int) { loaded = loaded || main; });
    const QString& url = bundle.pageUrl;
    channel.createBrowser(1, url);
    auto waitUntil = [&](const std::function<bool()>& done, int ms) {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1);
        return done();
    };
    if (!waitUntil([&] { return loaded; }, 15000))
        return false;

    // One NaBridge.log message alone: half the round trip of a script that sends it.
    std::vector<double> trips;
    for (int i = 0; i < 200; ++i) {
        received.clear();
        const long long t0 = monotonicNs();
        channel.executeJavaScript(1, "NaBridge.log('ping')", url);
        if (!waitUntil([&] { return !received.empty(); }, 5000))
            return false;
        trips.push_back(static_cast<double>(received.front().first - t0));
    }
    const double ownNs = median(trips) / 2;

    received.clear();
    const int runSeconds = qEnvironmentVariableIntValue("LUMO_BENCH_SECONDS");
    channel.executeJavaScript(1, "start()", url);
    if (runSeconds > 0) {
        QElapsedTimer timer;
        timer.start();
        // Resident memory once a second, from the first second on (the page's start allocates).
        for (int s = 1; s <= runSeconds; ++s) {
            waitUntil([&] { return timer.elapsed() >= s * 1000LL; }, runSeconds * 1000 + 1000);
            const long long kb = procFieldKb(channel.processId(), "status", "VmRSS");
            if (s <= kRssEvery || s % kRssEvery == 0)
                result.rssKb.emplace_back(s, kb);
            if (s == 1)
                result.rssStartKb = kb;
            if (s == (runSeconds + 1) / 2)
                result.rssMidKb = kb;
            result.rssEndKb = kb;
            result.rssMaxKb = std::max(result.rssMaxKb, kb);
        }
    } else {
        waitUntil([&] { return received.size() >= logs; }, 30000);
    }
    channel.executeJavaScript(1, "stop()", url);
    if (received.size() < 10) {
        std::fprintf(stderr, "too few frames reached the page\n");
        return false;
    }
    std::vector<double> latencies;
    long long firstFrame = 0, lastFrame = 0;
    for (size_t i = 0; i < received.size(); ++i) {
        long long stamp = 0, frame = 0, last = 0;
        if (std::sscanf(received[i].second.c_str(), "%lld %lld %lld", &stamp, &frame, &last) == 3)
            result.dropped = last - frame;
        latencies.push_back(static_cast<double>(received[i].first - stamp) - ownNs);
        if (i == 0)
            firstFrame = frame;
        lastFrame = frame;
    }
    const double seconds = static_cast<double>(received.back().first - received.front().first) / 1e9;
    result.frames = lastFrame - firstFrame;
    result.fps = static_cast<double>(result.frames) / seconds;
    result.latencyNs = median(latencies);
    result.ownNs = ownNs;
    channel.stop(3000);
    owned.reset();
    return true;
}

bool report(const Bundle& bundle, size_t frameBytes, const char* scenarioVariable,
    const std::vector<std::pair<const char*, QByteArray>>& runs, size_t logs)
{
    const double rawNs = memcpyNs(frameBytes);
    const double rawFps = 1e9 / rawNs;
    std::printf("raw memcpy of %zu bytes: %.2f us, %.0f copies per second\n", frameBytes, rawNs / 1000, rawFps);
    for (const auto& r : runs) {
        Result result;
        if (!run(bundle, scenarioVariable, r.second, logs, result))
            return false;
        std::printf("%s: %.0f fps over %lld frames; median latency %.1f us (log message alone %.1f us)\n", r.first,
            result.fps, result.frames, result.latencyNs / 1000, result.ownNs / 1000);
        std::printf("  ratios: fps %.4f of the raw limit (1 : %.0f); latency %.0f x the raw copy\n",
            result.fps / rawFps, rawFps / result.fps, result.latencyNs / rawNs);
        if (result.dropped >= 0)
            std::printf("  dropped for the page: %lld frames (%.1f %% of those sent)\n", result.dropped,
                100.0 * static_cast<double>(result.dropped)
                    / static_cast<double>(std::max(1LL, result.dropped + result.frames)));
        if (result.rssMaxKb > 0)
            std::printf("  helper resident memory: %lld kB after 1 s, %lld kB half-way, %lld kB at the end, %lld kB at "
                        "most\n",
                result.rssStartKb, result.rssMidKb, result.rssEndKb, result.rssMaxKb);
        if (result.rssKb.size() > kRssEvery) {
            // Flat reads off one line: the growth from the last of the first few seconds on.
            std::string line;
            for (const auto& m : result.rssKb)
                line += " " + std::to_string(m.first) + ":" + std::to_string(m.second / 1024);
            const auto& from = result.rssKb[kRssEvery - 1];
            const auto& to = result.rssKb.back();
            const double grown = static_cast<double>(to.second - from.second);
            std::printf("  helper resident memory (second:MB):%s; from %d s to %d s %+.1f MB (%+.0f kB/s)\n",
                line.c_str(), from.first, to.first, grown / 1024, grown / (to.first - from.first));
        }
    }
    return true;
}

} // namespace framebench
