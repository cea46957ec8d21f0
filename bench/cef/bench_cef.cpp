#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

#include "BenchRendererApp.h"
#include "RawEngines.h"
#include "cefhost/RendererChannel.h"
#include "cefhost/WebViewChannel.h"
#include "cefhost/WebViewContext.h"

namespace {

// The two backends' channels, each with one page; the WebKit one only with an X11 display.
cefhost::PageChannel* g_channels[2] = { nullptr, nullptr };
cefhost::PageChannel* g_channel = nullptr;
CefRefPtr<CefProcessMessage> g_reply;
// Nanoseconds per operation of each benchmark run, by name, for the summary of each figure beside its peers.
std::map<std::string, double> g_figures;

void keep(benchmark::State& state, const std::string& name, double nsPerOp)
{
    state.counters["ns_per_op"] = nsPerOp;
    g_figures[name] = nsPerOp;
}

std::string withArgument(const char* family, const benchmark::State& state)
{
    return std::string(family) + "/" + std::to_string(state.range(0));
}

bool use(int backend)
{
    g_channel = g_channels[backend];
    return g_channel != nullptr;
}

CefRefPtr<CefProcessMessage> request(const char* name, int count)
{
    g_reply = nullptr;
    CefRefPtr<CefProcessMessage> m = CefProcessMessage::Create(name);
    m->GetArgumentList()->SetInt(0, count);
    g_channel->sendProcessMessage(1, m);
    QElapsedTimer timer;
    timer.start();
    while (!g_reply && timer.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return g_reply;
}

// Each iteration is one batch timed inside the renderer; "ns_per_op" is the cost of one operation.
void timedBatch(benchmark::State& state, const char* family, const char* name, int batch)
{
    if (!use(static_cast<int>(state.range(0)))) {
        state.SkipWithError("no X11 display for WebKit");
        return;
    }
    double totalNs = 0;
    long long ops = 0;
    for (auto _ : state) {
        CefRefPtr<CefProcessMessage> reply = request(name, batch);
        if (!reply) {
            state.SkipWithError("renderer did not answer");
            return;
        }
        const double ns = reply->GetArgumentList()->GetDouble(0);
        totalNs += ns;
        ops += batch;
        state.SetIterationTime(ns * 1e-9);
    }
    keep(state, withArgument(family, state), ops ? totalNs / static_cast<double>(ops) : 0.0);
}

// One page-to-native call with three arguments (an int, a text and a double).
void BM_PageToNativeCall(benchmark::State& state)
{
    timedBatch(state, "BM_PageToNativeCall", "calls", 1000);
}

// A 115,200-byte ArrayBuffer made from native bytes and handed to a page function.
void BM_ArrayBufferToPage(benchmark::State& state)
{
    timedBatch(state, "BM_ArrayBufferToPage", "buffers", 20);
}

// A process message to the renderer and its answer.
void BM_ProcessMessageRoundTrip(benchmark::State& state)
{
    if (!use(static_cast<int>(state.range(0)))) {
        state.SkipWithError("no X11 display for WebKit");
        return;
    }
    for (auto _ : state) {
        if (!request("ping", 0)) {
            state.SkipWithError("renderer did not answer");
            return;
        }
    }
}

// The raw costs: a bare native function of the engine (0: QJSEngine, 1: JavaScriptCore's GLib API, 2: its C API),
// a bare copy of the 115,200 bytes, and an ArrayBuffer of them through the C API (0: a buffer of the engine's heap
// with the bytes copied in; 1: over a copy of our own, which lies outside the engine's heap).
void BM_RawNativeCall(benchmark::State& state)
{
    double total = 0;
    long long runs = 0;
    for (auto _ : state) {
        const double ns = state.range(0) == 0 ? RawEngines::qjsNativeCallNs(1000)
            : state.range(0) == 1             ? RawEngines::jscNativeCallNs(1000)
                                              : RawEngines::jscCNativeCallNs(1000);
        state.SetIterationTime(ns * 1000 * 1e-9);
        total += ns;
        ++runs;
    }
    keep(state, withArgument("BM_RawNativeCall", state), runs ? total / static_cast<double>(runs) : 0.0);
}

void BM_RawMemcpy115200(benchmark::State& state)
{
    double total = 0;
    long long runs = 0;
    for (auto _ : state) {
        const double ns = RawEngines::memcpyNs(115200, 20);
        state.SetIterationTime(ns * 20 * 1e-9);
        total += ns;
        ++runs;
    }
    keep(state, "BM_RawMemcpy115200", runs ? total / static_cast<double>(runs) : 0.0);
}

void BM_RawArrayBuffer115200(benchmark::State& state)
{
    double total = 0;
    long long runs = 0;
    for (auto _ : state) {
        const double ns = state.range(0) == 0 ? RawEngines::jscCArrayBufferNs(115200, 20)
                                              : RawEngines::jscCArrayBufferOverOwnCopyNs(115200, 20);
        state.SetIterationTime(ns * 20 * 1e-9);
        total += ns;
        ++runs;
    }
    keep(state, withArgument("BM_RawArrayBuffer115200", state), runs ? total / static_cast<double>(runs) : 0.0);
}

// WebKit's figures beside their floors of the same run.
void printSummary()
{
    const auto figure = [](const char* name) {
        const auto it = g_figures.find(name);
        return it == g_figures.end() ? 0.0 : it->second;
    };
    const auto line = [](const char* what, double ns, const char* peer, double peerNs) {
        if (ns > 0 && peerNs > 0)
            std::printf("  %-30s %9.0f ns = %5.2fx %s (%.0f ns)\n", what, ns, ns / peerNs, peer, peerNs);
    };
    std::printf("WebKit against its floors:\n");
    const double call = figure("BM_PageToNativeCall/1");
    line("page->native call", call, "the GLib API's call", figure("BM_RawNativeCall/1"));
    line("page->native call", call, "the C API's call", figure("BM_RawNativeCall/2"));
    const double buffer = figure("BM_ArrayBufferToPage/1");
    line("115,200-byte ArrayBuffer", buffer, "the C API's caged buffer", figure("BM_RawArrayBuffer115200/0"));
    line("115,200-byte ArrayBuffer", buffer, "the C API over own copy", figure("BM_RawArrayBuffer115200/1"));
    line("115,200-byte ArrayBuffer", buffer, "a memcpy", figure("BM_RawMemcpy115200"));
}

bool waitLoaded(cefhost::PageChannel* channel)
{
    bool loaded = false;
    QMetaObject::Connection c = QObject::connect(channel, &cefhost::PageChannel::loadEnd,
        [&](int, qint64, bool main, const QString&, int) { loaded = loaded || main; });
    QElapsedTimer timer;
    timer.start();
    while (!loaded && timer.elapsed() < 15000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    QObject::disconnect(c);
    return loaded;
}

void prepare(cefhost::PageChannel* channel)
{
    QObject::connect(channel, &cefhost::PageChannel::processMessageReceived,
        [](int, CefRefPtr<CefProcessMessage> m) { g_reply = m; });
    channel->createBrowser(1, "about:blank");
    waitLoaded(channel);
    channel->executeJavaScript(1, "function take(ab) { return ab.byteLength; }");
    // The script reaches the page before the first request (both go the same way, in order).
    g_channel = channel;
    request("ping", 0);
}

} // namespace

// Argument 0: the script host, 1: WebKit.
BENCHMARK(BM_PageToNativeCall)->UseManualTime()->Arg(0)->Arg(1);
BENCHMARK(BM_RawNativeCall)->UseManualTime()->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_ArrayBufferToPage)->UseManualTime()->Arg(0)->Arg(1);
BENCHMARK(BM_RawMemcpy115200)->UseManualTime();
BENCHMARK(BM_ProcessMessageRoundTrip)->Arg(0)->Arg(1);
// Last: a buffer over our own memory takes the engine's heap guard off for the rest of this process.
BENCHMARK(BM_RawArrayBuffer115200)->UseManualTime()->Arg(0)->Arg(1);

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--type=", 7) == 0) {
            CefRefPtr<BenchRendererApp> app = new BenchRendererApp();
            return CefExecuteProcess(CefMainArgs(argc, argv), app, nullptr);
        }
    }
    QCoreApplication app(argc, argv);
    cefhost::RendererChannel script;
    script.setProgram(QCoreApplication::applicationFilePath());
    if (!script.start())
        return 1;
    g_channels[0] = &script;
    prepare(&script);

    QTemporaryDir data;
    std::unique_ptr<cefhost::WebViewChannel> web;
    if (cefhost::WebViewContext::initialize()) {
        cefhost::WebViewOptions options;
        options.extensionDirectory = QCoreApplication::applicationDirPath() + "/bench-cef-extension";
        options.dataDirectory = data.path();
        auto context = std::make_shared<cefhost::WebViewContext>(options);
        web.reset(new cefhost::WebViewChannel(context));
        if (web->start()) {
            g_channels[1] = web.get();
            prepare(web.get());
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    printSummary();
    if (web)
        web->stop();
    script.stop();
    return 0;
}
