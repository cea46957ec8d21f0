// The classroom's video widget showing the simulated SDK's 320 x 240 test picture, at the frame's size and at the
// classroom's 371 x 279, against the lean paint (LeanPaint.h: an integer conversion into RGB32 once per frame and one
// smooth drawImage); and the widget's repaint without a new frame, and the hand-over of a frame alone.
#include "ClassVideoWidget.h"
#include "LeanPaint.h"

#include <QApplication>
#include <QImage>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kW = leanpaint::kWidth;
constexpr int kH = leanpaint::kHeight;
constexpr unsigned kBytes = leanpaint::kBytes;
using leanpaint::testPicture;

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

void BM_LeanPaint(benchmark::State& state)
{
    const QSize size = argSize(state);
    const std::vector<unsigned char> yuv = testPicture();
    QImage rgb(kW, kH, QImage::Format_RGB32);
    QImage target(size, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        leanpaint::paint(yuv.data(), rgb, target);
        benchmark::DoNotOptimize(target.constBits());
    }
    countPaints(state);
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

BENCHMARK(BM_WidgetNewFramePaint)->Args({ 320, 240 })->Args({ 371, 279 })->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LeanPaint)->Args({ 320, 240 })->Args({ 371, 279 })->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WidgetRepaint)->Args({ 320, 240 })->Args({ 371, 279 })->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HandOver)->Unit(benchmark::kNanosecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
