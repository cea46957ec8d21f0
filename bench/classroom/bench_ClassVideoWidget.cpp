// One paint of the classroom's video widget holding the simulated SDK's 320 x 240 test picture, at the frame's
// size and at the classroom form's 231 x 171, against the raw limit of the same machine (the same conversion
// into a ready buffer plus one drawImage); and the hand-over of a frame alone.
#include "ClassVideoWidget.h"
#include "orvale/OrvaleTestPicture.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

constexpr int kW = 320;
constexpr int kH = 240;
constexpr unsigned kBytes = kW * kH * 3 / 2;

char* testFrame()
{
    auto* frame = static_cast<char*>(std::malloc(kBytes));
    orvale::fillTestPicture(reinterpret_cast<unsigned char*>(frame), kW, kH, 7, orvale::PictureKind::Remote);
    return frame;
}

void BM_WidgetPaint(benchmark::State& state)
{
    const QSize size(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    ClassVideoWidget widget;
    widget.resize(size);
    char* frame = testFrame();
    widget.DisplayVideoFrameYUV(frame, kW, kH, kBytes);
    QImage target(size, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        widget.render(&target, QPoint(), QRegion(), QWidget::DrawChildren);
        benchmark::DoNotOptimize(target.constBits());
    }
    state.counters["paints_per_s"]
        = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The raw limit: the same conversion into a buffer that is already there and one drawImage through a rounded clip.
void BM_RawConvertAndDraw(benchmark::State& state)
{
    const QSize size(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::vector<unsigned char> yuv(kBytes);
    orvale::fillTestPicture(yuv.data(), kW, kH, 7, orvale::PictureKind::Remote);
    QImage rgb(kW, kH, QImage::Format_RGB888);
    QImage target(size, QImage::Format_ARGB32_Premultiplied);
    QPainterPath clip;
    clip.addRoundedRect(QRect(QPoint(0, 0), size), 10, 10, Qt::RelativeSize);
    for (auto _ : state) {
        ClassVideoWidget::convertYuvToRgb(yuv.data(), kW, kH, rgb.bits());
        QPainter painter(&target);
        painter.setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing);
        painter.setClipPath(clip);
        painter.drawImage(QRect(QPoint(0, 0), size), rgb);
        benchmark::DoNotOptimize(target.constBits());
    }
    state.counters["paints_per_s"]
        = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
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

BENCHMARK(BM_WidgetPaint)->Args({ 320, 240 })->Args({ 231, 171 })->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawConvertAndDraw)->Args({ 320, 240 })->Args({ 231, 171 })->Unit(benchmark::kMicrosecond);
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
