// The classroom's video widget showing the simulated SDK's 320 x 240 test picture, at the frame's size and at the
// classroom's 371 x 279, against a lean paint written here (an integer conversion into RGB32 once per frame and one
// smooth drawImage); and the widget's repaint without a new frame, and the hand-over of a frame alone.
#include "ClassVideoWidget.h"
#include "orvale/OrvaleTestPicture.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kW = 320;
constexpr int kH = 240;
constexpr unsigned kBytes = kW * kH * 3 / 2;

std::vector<unsigned char> testPicture()
{
    std::vector<unsigned char> yuv(kBytes);
    orvale::fillTestPicture(yuv.data(), kW, kH, 7, orvale::PictureKind::Remote);
    return yuv;
}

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

// The lean paint: 8-bit fixed-point I420 to RGB32 into a picture that is already there, then one smooth drawImage
// stretched over the target. No rounded corners.
inline unsigned clamp255(int v)
{
    return static_cast<unsigned>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

void leanConvert(const unsigned char* yuv, QImage& out)
{
    const unsigned char* uPlane = yuv + kW * kH;
    const unsigned char* vPlane = uPlane + kW * kH / 4;
    for (int row = 0; row < kH; ++row) {
        const unsigned char* y = yuv + row * kW;
        const unsigned char* u = uPlane + (row / 2) * (kW / 2);
        const unsigned char* v = vPlane + (row / 2) * (kW / 2);
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(row));
        for (int col = 0; col < kW / 2; ++col) {
            const int cu = u[col] - 128;
            const int cv = v[col] - 128;
            const int dr = (351 * cv) >> 8;
            const int dg = (179 * cv + 180 * cu) >> 8;
            const int db = (444 * cu) >> 8;
            for (int k = 0; k < 2; ++k) {
                const int l = y[2 * col + k];
                line[2 * col + k] = 0xff000000u | clamp255(l + dr) << 16 | clamp255(l - dg) << 8 | clamp255(l + db);
            }
        }
    }
}

void BM_LeanPaint(benchmark::State& state)
{
    const QSize size = argSize(state);
    const std::vector<unsigned char> yuv = testPicture();
    QImage rgb(kW, kH, QImage::Format_RGB32);
    QImage target(size, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        leanConvert(yuv.data(), rgb);
        QPainter painter(&target);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(QPoint(0, 0), size), rgb);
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
