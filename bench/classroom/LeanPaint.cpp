/*
 * Paints an I420 frame in two passes: a fixed-point conversion at the frame's own size, then a
 * smooth stretch by QPainter. The converted picture between them belongs to the caller, who can
 * reuse it from frame to frame.
 */
#include "LeanPaint.h"

#include "orvale/OrvaleTestPicture.h"

#include <QPainter>

namespace leanpaint {

namespace {

inline unsigned clamp255(int v)
{
    return static_cast<unsigned>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

} // namespace

std::vector<unsigned char> testPicture()
{
    std::vector<unsigned char> yuv(kBytes);
    orvale::fillTestPicture(yuv.data(), kWidth, kHeight, 7, orvale::PictureKind::Remote);
    return yuv;
}

void convert(const unsigned char* yuv, QImage& out)
{
    const unsigned char* uPlane = yuv + kWidth * kHeight;
    const unsigned char* vPlane = uPlane + kWidth * kHeight / 4;
    for (int row = 0; row < kHeight; ++row) {
        const unsigned char* y = yuv + row * kWidth;
        // Each chroma row serves two picture rows: rows 6 and 7 both read chroma row 3.
        const unsigned char* u = uPlane + (row / 2) * (kWidth / 2);
        const unsigned char* v = vPlane + (row / 2) * (kWidth / 2);
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(row));
        for (int col = 0; col < kWidth / 2; ++col) {
            const int cu = u[col] - 128;
            const int cv = v[col] - 128;
            // The factors are in 1/256: v = 228 gives cv = 100 and dr = 35100 >> 8 = 137, so a
            // luma of 200 makes red 337, which clamp255 cuts to 255.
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

void paint(const unsigned char* yuv, QImage& rgb, QImage& target)
{
    convert(yuv, rgb);
    QPainter painter(&target);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target.rect(), rgb);
}

} // namespace leanpaint
