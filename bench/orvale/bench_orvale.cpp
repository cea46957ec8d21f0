// Frames per second and latency of 320x240 I420 frames from our classroom SDK's callback into a web classroom
// page's video function (the real helper on the script host), beside the raw limit of copying the same 115,200
// bytes. The SDK stamps each frame with CLOCK_MONOTONIC; the page hands every 100th stamp back through
// NaBridge.log, and the one-way time of such a message, measured alone, is taken off.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <benchmark/benchmark.h>

#include "cefhost/RendererChannel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <vector>

namespace {

const char kPage[] = R"(<script>
var core = -1, n = 0;
function onCore(e, t) {
  var type = "";
  try { type = JSON.parse(t).type; } catch (x) {}
  if (type == "CORE_INIT_SUCCESS") Orvale.startRoom(core, "{}");
}
function onVideo(type, second, buffer, size, w, h, last) {
  if (type != "CAPTURE_VIDEO_REMOTE_DATA" || buffer.byteLength != 115200) return;
  if (++n % 100 == 0) NaBridge.log(second + " " + n);
}
function start() {
  core = NaBridge.cmd("makeCoreId");
  Orvale.registerCoreCommonCallBack(core, onCore);
  Orvale.registerVideoDataCallBack(core, onVideo);
  Orvale.initCore(core, 1, "{}");
}
function stop() { Orvale.stopRoom(core); Orvale.destroyCore(core); }
</script>)";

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

double memcpyNs()
{
    std::vector<char> from(115200, 7), to(115200);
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

struct Result
{
    double fps = 0;
    long long frames = 0;
    double latencyNs = 0;
    double ownNs = 0;
};

// One helper with our SDK sending frames at the interval; every 100th frame's stamp comes back.
bool run(const QString& root, const QString& helperDir, const QString& pageFile, const char* interval, Result& result)
{
    QFile scenario(root + "/scenario.json");
    scenario.open(QIODevice::WriteOnly | QIODevice::Truncate);
    scenario.write(QByteArray("{\"frameIntervalMs\":") + interval
        + ",\"staticPicture\":true,\"stampFrames\":true,\"teacherJoinMs\":0}");
    scenario.close();
    qputenv("LUMO_ORVALE_SCENARIO", scenario.fileName().toLocal8Bit());
    cefhost::RendererChannel channel;
    channel.setProgram(helperDir + "/LumoVenxo Helper");
    if (!channel.start())
        return false;
    std::vector<std::pair<long long, std::string>> logs;
    QObject::connect(&channel, &cefhost::PageChannel::processMessageReceived, [&](int, CefRefPtr<CefProcessMessage> m) {
        if (m->GetName().ToString() == "msg_log_to_file")
            logs.emplace_back(monotonicNs(), m->GetArgumentList()->GetString(0).ToString());
    });
    bool loaded = false;
    QObject::connect(&channel, &cefhost::PageChannel::loadEnd,
        [&](int, qint64, bool main, const QString&, int) { loaded = loaded || main; });
    const QString url = QUrl::fromLocalFile(pageFile).toString();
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
        logs.clear();
        const long long t0 = monotonicNs();
        channel.executeJavaScript(1, "NaBridge.log('ping')", url);
        if (!waitUntil([&] { return !logs.empty(); }, 5000))
            return false;
        trips.push_back(static_cast<double>(logs.front().first - t0));
    }
    const double ownNs = median(trips) / 2;

    logs.clear();
    channel.executeJavaScript(1, "start()", url);
    waitUntil([&] { return logs.size() >= 60; }, 20000);
    channel.executeJavaScript(1, "stop()", url);
    if (logs.size() < 10) {
        std::fprintf(stderr, "too few frames reached the page\n");
        return false;
    }
    std::vector<double> latencies;
    long long firstFrame = 0, lastFrame = 0;
    for (size_t i = 0; i < logs.size(); ++i) {
        long long stamp = 0, frame = 0;
        std::sscanf(logs[i].second.c_str(), "%lld %lld", &stamp, &frame);
        latencies.push_back(static_cast<double>(logs[i].first - stamp) - ownNs);
        if (i == 0)
            firstFrame = frame;
        lastFrame = frame;
    }
    const double seconds = static_cast<double>(logs.back().first - logs.front().first) / 1e9;
    result.frames = lastFrame - firstFrame;
    result.fps = static_cast<double>(result.frames) / seconds;
    result.latencyNs = median(latencies);
    result.ownNs = ownNs;
    channel.stop(3000);
    return true;
}

bool copyFile(const QString& from, const QString& to)
{
    QFile::remove(to);
    return QFile::copy(from, to);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir root;
    const QString appDir = root.path() + "/LumoVenxo.app";
    const QString helperDir = appDir + "/Contents/Frameworks/LumoVenxo Helper.app/Contents/MacOS";
    QDir().mkpath(helperDir);
    QDir().mkpath(appDir + "/Contents/Resources");
    if (!copyFile(QStringLiteral(LUMO_HELPER_PROGRAM), helperDir + "/LumoVenxo Helper")
        || !QFile::link(QStringLiteral(LUMO_FRAMEWORKS_DIR) + "/orvale_mac_framework.framework",
            appDir + "/Contents/Frameworks/orvale_mac_framework.framework")) {
        std::fprintf(stderr, "cannot prepare the application folder\n");
        return 1;
    }
    QFile config(appDir + "/Contents/Resources/config.json");
    config.open(QIODevice::WriteOnly);
    config.write("{\"version\":\"3.1.0\"}");
    config.close();
    QFile page(appDir + "/Contents/Resources/bench.html");
    page.open(QIODevice::WriteOnly);
    page.write(kPage);
    page.close();
    qputenv("LUMO_RESOURCES_DIR", (appDir + "/Contents/Resources").toLocal8Bit());
    qputenv("HOME", root.path().toLocal8Bit());
    const double rawNs = memcpyNs();
    const double rawFps = 1e9 / rawNs;
    std::printf("raw memcpy of 115200 bytes: %.2f us, %.0f copies per second\n", rawNs / 1000, rawFps);
    // Back to back (the page's limit; frames queue up for the renderer thread), then paced at 1 ms.
    for (const char* interval : { "0", "1" }) {
        Result r;
        if (!run(root.path(), helperDir, page.fileName(), interval, r))
            return 1;
        std::printf("frameIntervalMs %s: %.0f fps over %lld frames; median latency %.1f us (log message alone "
                    "%.1f us)\n",
            interval, r.fps, r.frames, r.latencyNs / 1000, r.ownNs / 1000);
        std::printf("  ratios: fps %.4f of the raw limit (1 : %.0f); latency %.0f x the raw copy\n", r.fps / rawFps,
            rawFps / r.fps, r.latencyNs / rawNs);
    }
    return 0;
}
