#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <cstring>

#include "BenchRendererApp.h"
#include "cefhost/RendererChannel.h"

namespace {

cefhost::RendererChannel* g_channel = nullptr;
CefRefPtr<CefProcessMessage> g_reply;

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
void timedBatch(benchmark::State& state, const char* name, int batch)
{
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
    state.counters["ns_per_op"] = ops ? totalNs / static_cast<double>(ops) : 0.0;
}

// One page-to-native call with three arguments (an int, a text and a double).
void BM_PageToNativeCall(benchmark::State& state)
{
    timedBatch(state, "calls", 1000);
}

// A 115,200-byte ArrayBuffer made from native bytes and handed to a page function.
void BM_ArrayBufferToPage(benchmark::State& state)
{
    timedBatch(state, "buffers", 20);
}

// A process message to the renderer and its answer.
void BM_ProcessMessageRoundTrip(benchmark::State& state)
{
    for (auto _ : state) {
        if (!request("ping", 0)) {
            state.SkipWithError("renderer did not answer");
            return;
        }
    }
}

} // namespace

BENCHMARK(BM_PageToNativeCall)->UseManualTime();
BENCHMARK(BM_ArrayBufferToPage)->UseManualTime();
BENCHMARK(BM_ProcessMessageRoundTrip);

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--type=", 7) == 0) {
            CefRefPtr<BenchRendererApp> app = new BenchRendererApp();
            return CefExecuteProcess(CefMainArgs(argc, argv), app, nullptr);
        }
    }
    QCoreApplication app(argc, argv);
    cefhost::RendererChannel channel;
    g_channel = &channel;
    QObject::connect(&channel, &cefhost::RendererChannel::processMessageReceived,
        [](int, CefRefPtr<CefProcessMessage> m) { g_reply = m; });
    bool loaded = false;
    QObject::connect(&channel, &cefhost::RendererChannel::loadEnd,
        [&](int, qint64, bool main, const QString&, int) { loaded = loaded || main; });
    channel.setProgram(QCoreApplication::applicationFilePath());
    if (!channel.start())
        return 1;
    channel.createBrowser(1, "about:blank");
    QElapsedTimer timer;
    timer.start();
    while (!loaded && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    channel.executeJavaScript(1, "function take(ab) { return ab.byteLength; }");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    channel.stop();
    return 0;
}
