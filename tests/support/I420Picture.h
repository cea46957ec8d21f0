#pragma once
// I420 pictures of the simulated cameras as images, for a look at them.
#include <QImage>
#include <QString>

#include <cstdlib>
#include <vector>

// BT.601 limited range to RGB.
inline QImage i420ToImage(const std::vector<unsigned char>& pic, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    const unsigned char* u = pic.data() + width * height;
    const unsigned char* v = u + (width / 2) * (height / 2);
    auto clamp = [](int x) { return x < 0 ? 0 : (x > 255 ? 255 : x); };
    for (int row = 0; row < height; ++row) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
        for (int col = 0; col < width; ++col) {
            const int c = (row / 2) * (width / 2) + col / 2;
            const int y = 298 * (pic[row * width + col] - 16);
            const int cu = u[c] - 128, cv = v[c] - 128;
            line[col] = qRgb(clamp((y + 409 * cv + 128) >> 8), clamp((y - 100 * cu - 208 * cv + 128) >> 8),
                clamp((y + 516 * cu + 128) >> 8));
        }
    }
    return image;
}

// Saves the picture as <LUMO_SHOTS_DIR>/<name>.png when that variable names a folder; false when saving failed.
inline bool shootI420(const std::vector<unsigned char>& pic, int width, int height, const QString& name)
{
    const char* folder = std::getenv("LUMO_SHOTS_DIR");
    if (!folder || !*folder)
        return true;
    return i420ToImage(pic, width, height).save(QString::fromLocal8Bit(folder) + "/" + name + ".png");
}
