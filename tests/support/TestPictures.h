#pragma once
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QtEndian>

// A picture of one colour, encoded as a server would send it ("PNG", "JPG").
inline QByteArray pictureBytes(int width, int height, const QColor& colour, const char* format)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A picture of stripes and steps, so its encoded data run well past the header ("PNG", "JPG").
inline QByteArray patternBytes(int width, int height, const char* format)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 7) % 256, (y * 5) % 256, ((x ^ y) * 3) % 256));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A valid PNG of width x height black pixels (1-bit grey): a 12000 x 12000 picture in a few kilobytes, as a
// hostile server would send one.
inline QByteArray hugePng(int width, int height)
{
    const auto crc = [](const QByteArray& data) {
        quint32 c = 0xFFFFFFFFu;
        for (const char ch : data) {
            c ^= quint8(ch);
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
        return c ^ 0xFFFFFFFFu;
    };
    const auto be32 = [](quint32 v) {
        QByteArray out(4, '\0');
        qToBigEndian(v, reinterpret_cast<uchar*>(out.data()));
        return out;
    };
    const auto chunk = [&](const char* type, const QByteArray& data) {
        const QByteArray typed = QByteArray(type) + data;
        return be32(quint32(data.size())) + typed + be32(crc(typed));
    };
    QByteArray header = be32(quint32(width)) + be32(quint32(height));
    header += QByteArray("\x01\x00\x00\x00\x00", 5); // depth 1, grey, deflate, no filter, no interlace
    const int row = 1 + (width + 7) / 8; // filter byte and the row's bits
    const QByteArray raw(row * height, '\0');
    const QByteArray zlib = qCompress(raw, 9).mid(4); // qCompress puts the length first
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", zlib)
        + chunk("IEND", QByteArray());
}
