#pragma once
// The simulated SDK's test picture: an I420 frame with moving diagonal bars and the frame counter drawn as
// digits in the top-left corner. Deterministic, so a viewer sees it move and a test can rebuild any frame.
#include <algorithm>
#include <cstdint>
#include <cstring>

namespace orvale {

// The picture's tint tells the sources apart: the teacher, the first camera and the second camera. A camera gives
// its own picture whichever stream it is open on (the class's preview or the device settings').
enum class PictureKind { Remote = 0, Camera = 1, SecondCamera = 2 };

inline void fillTestPicture(unsigned char* buf, int width, int height, unsigned frame, PictureKind kind)
{
    static const uint8_t digits[10][5]
        = { { 7, 5, 5, 5, 7 }, { 2, 6, 2, 2, 7 }, { 7, 1, 7, 4, 7 }, { 7, 1, 7, 1, 7 }, { 5, 5, 7, 1, 1 },
              { 7, 4, 7, 1, 7 }, { 7, 4, 7, 5, 7 }, { 7, 1, 1, 1, 1 }, { 7, 5, 7, 5, 7 }, { 7, 5, 7, 1, 7 } };
    // Bars 16 pixels wide: pixel (col, row) is bright where (col + row + 4 * frame) / 16 is odd. The first row is
    // filled run by run; every other row is the one above it moved left by a pixel, with one new pixel at its end.
    unsigned char* y = buf;
    auto shade = [](unsigned at) { return static_cast<unsigned char>((at / 16 % 2) ? 200 : 60); };
    for (int col = 0; col < width && height > 0;) {
        const unsigned at = static_cast<unsigned>(col) + 4 * frame;
        const int run = std::min(width - col, static_cast<int>(16 - at % 16));
        std::memset(y + col, shade(at), static_cast<size_t>(run));
        col += run;
    }
    for (int row = 1; row < height && width > 0; ++row) {
        unsigned char* line = y + row * width;
        std::memcpy(line, line - width + 1, static_cast<size_t>(width - 1));
        line[width - 1] = shade(static_cast<unsigned>(width - 1 + row) + 4 * frame);
    }
    // Eight digits of the counter, each cell 4x4 pixels, on a black strip.
    const int scale = 4;
    const int stripH = 7 * scale;
    for (int row = 0; row < stripH && row < height; ++row)
        std::memset(y + row * width, 16, static_cast<size_t>(width < 8 * 4 * scale ? width : 8 * 4 * scale));
    unsigned value = frame;
    for (int d = 7; d >= 0; --d) {
        const uint8_t* glyph = digits[value % 10];
        value /= 10;
        for (int gy = 0; gy < 5; ++gy) {
            for (int gx = 0; gx < 3; ++gx) {
                if (!(glyph[gy] & (4 >> gx)))
                    continue;
                for (int sy = 0; sy < scale; ++sy) {
                    for (int sx = 0; sx < scale; ++sx) {
                        const int px = d * 4 * scale + (gx + 0) * scale + sx + scale / 2;
                        const int py = (gy + 1) * scale + sy - scale / 2;
                        if (px < width && py < height)
                            y[py * width + px] = 235;
                    }
                }
            }
        }
    }
    const int chroma = (width / 2) * (height / 2);
    static const unsigned char u[3] = { 110, 150, 90 };
    static const unsigned char v[3] = { 150, 110, 90 };
    const int k = static_cast<int>(kind);
    std::memset(buf + width * height, u[k], static_cast<size_t>(chroma));
    std::memset(buf + width * height + chroma, v[k], static_cast<size_t>(chroma));
}

// The same picture as RGB888 rows (the outside vendor's line delivers RGB): drawn as I420 into scratch
// (width x height x 3 / 2 bytes), then converted with BT.601 factors in integer arithmetic.
inline void fillTestPictureRgb(
    unsigned char* rgb, unsigned char* scratch, int width, int height, unsigned frame, PictureKind kind)
{
    fillTestPicture(scratch, width, height, frame, kind);
    const unsigned char* u = scratch + width * height;
    const unsigned char* v = u + (width / 2) * (height / 2);
    auto clamp = [](int x) { return static_cast<unsigned char>(x < 0 ? 0 : (x > 255 ? 255 : x)); };
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            const int c = (row / 2) * (width / 2) + col / 2;
            const int y = scratch[row * width + col];
            const int cu = u[c] - 128;
            const int cv = v[c] - 128;
            unsigned char* out = rgb + (row * width + col) * 3;
            out[0] = clamp(y + (359 * cv >> 8));
            out[1] = clamp(y - ((88 * cu + 183 * cv) >> 8));
            out[2] = clamp(y + (454 * cu >> 8));
        }
    }
}

} // namespace orvale
