// The classroom's video widget showing the simulated SDK's 320 x 240 test picture, at the frame's size, at the
// class's 321 x 241 (its videos on a 1280 x 800 screen) and at 371 x 279, against the tight pass (VideoPeers.h: one
// fused AVX2 pass from I420 to the widget's size, the same pixels) into a picture of that size; and the widget's
// repaint without a new frame, and the hand-over of a frame alone. Before the benchmarks run, the tight pass's picture
// is compared with the widget's (square corners) at every size: the program fails when one pixel differs.
#include "ClassVideoWidget.h"
#include "VideoPeers.h"

#include <QApplication>
#include <QImage>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int kW = videopeer::kWidth;
constexpr int kH = videopeer::kHeight;
constexpr unsigned kBytes = videopeer::kBytes;
using videopeer::testPicture;

QSize argSize(const benchmark::State& state)
{
    return QSize(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
}

void countPaints(benchmark::State& state)
{
    state.counters["paints_per_s"]
        = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// A new frame handed over as the classroom does (a fresh malloc'd copy) and painted.
void BM_WidgetNewFramePaint(benchmark::State& state)
{
    const QSize size = argSize(state);
    const std::vector<unsigned char> yuv = testPicture();
    ClassVideoWidget widget;
    widget.resize(size);
    QImage target(size, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        auto* frame = static_cast<char*>(std::malloc(kBytes));
        std::memcpy(frame, yuv.data(), kBytes);
        widget.DisplayVideoFrameYUV(frame, kW, kH, kBytes);
        widget.render(&target, QPoint(), QRegion(), QWidget::DrawChildren);
        benchmark::DoNotOptimize(target.constBits());
    }
    countPaints(state);
}

// A paint without a new frame (an overlay or the parent repainting over the video).
void BM_WidgetRepaint(benchmark::State& state)
{
    const QSize size = argSize(state);
    const std::vector<unsigned char> yuv = testPicture();
    ClassVideoWidget widget;
    widget.resize(size);
    auto* frame = static_cast<char*>(std::malloc(kBytes));
    std::memcpy(frame, yuv.data(), kBytes);
    widget.DisplayVideoFrameYUV(frame, kW, kH, kBytes);
    QImage target(size, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        widget.render(&target, QPoint(), QRegion(), QWidget::DrawChildren);
        benchmark::DoNotOptimize(target.constBits());
    }
    countPaints(state);
}

// The tight pass from the frame into a picture of the widget's size.
void BM_TightPass(benchmark::State& state)
{
    const QSize size = argSize(state);
    const std::vector<unsigned char> yuv = testPicture();
    QImage target(size, QImage::Format_RGB32);
    videopeer::TightPass pass;
    for (auto _ : state) {
        pass.run(yuv.data(), kW, kH, target);
        benchmark::DoNotOptimize(target.constBits());
    }
    countPaints(state);
}

// Pixels where the tight pass and the widget with square corners differ, at a size, for a frame.
int differences(QSize size, const std::vector<unsigned char>& yuv)
{
    ClassVideoWidget widget;
    widget.setBorderRound(QSize(0, 0));
    widget.resize(size);
    auto* frame = static_cast<char*>(std::malloc(kBytes));
    std::memcpy(frame, yuv.data(), kBytes);
    widget.DisplayVideoFrameYUV(frame, kW, kH, kBytes);
    QImage shown(size, QImage::Format_RGB32);
    widget.render(&shown, QPoint(), QRegion(), QWidget::DrawChildren);
    QImage tight(size, QImage::Format_RGB32);
    videopeer::TightPass().run(yuv.data(), kW, kH, tight);
    int count = 0;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            count += shown.pixel(x, y) != tight.pixel(x, y);
    }
    return count;
}

// The hand-over alone: the widget takes the buffer and frees the one it held (the malloc of the next is counted).
void BM_HandOver(benchmark::State& state)
{
    ClassVideoWidget widget;
    for (auto _ : state) {
        char* frame = static_cast<char*>(std::malloc(kBytes));
        widget.DisplayVideoFrameYUV(frame, kW, kH, kBytes);
        benchmark::DoNotOptimize(frame);
    }
}

} // namespace

BENCHMARK(BM_WidgetNewFramePaint)
    ->Args({ 320, 240 })
    ->Args({ 321, 241 })
    ->Args({ 371, 279 })
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TightPass)->Args({ 320, 240 })->Args({ 321, 241 })->Args({ 371, 279 })->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WidgetRepaint)->Args({ 320, 240 })->Args({ 321, 241 })->Args({ 371, 279 })->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HandOver)->Unit(benchmark::kNanosecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!videopeer::tightPassRuns()) {
        std::fprintf(stderr, "bench_video: the tight pass needs AVX2\n");
        return 1;
    }
    // The test picture, and noise that reaches every clamp.
    std::vector<unsigned char> noise(kBytes);
    std::mt19937 random(7);
    for (unsigned char& byte : noise)
        byte = static_cast<unsigned char>(random());
    for (const QSize size : { QSize(320, 240), QSize(321, 241), QSize(371, 279), QSize(640, 481) }) {
        const int differ = differences(size, testPicture()) + differences(size, noise);
        std::printf("tight pass against the widget at %dx%d: %d pixels differ\n", size.width(), size.height(), differ);
        if (differ > 0)
            return 1;
    }
    std::fflush(stdout);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
