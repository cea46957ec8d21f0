#pragma once
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

// Pictures from servers (slides, skin images, teacher photos, the project picture) are looked at in their header
// before any pixel is decoded: one that names more than MaxPixels is refused, so a small file cannot make a huge
// picture. A picture is decoded once, and one whose data end before its decoder is done is no picture.
class ImageLimits
{
public:
    ImageLimits() = delete;

    static constexpr qint64 MaxPixels = 4096LL * 4096LL;
    // The most bytes a picture within MaxPixels takes: four bytes a pixel, an eighth more for a container or a
    // compression that gains nothing. A larger body is no picture.
    static constexpr qint64 MaxFileBytes = MaxPixels * 4 + MaxPixels / 2;

    // The picture size the file's header names; invalid when the file reads as no picture.
    static QSize headerSize(const QString& path);
    // The same for a picture held in memory.
    static QSize headerSize(const QByteArray& data);
    // True when the header names a size above MaxPixels.
    static bool tooLarge(const QSize& size);
    // The picture decoded once, at the size scaledTo when that is valid and not empty. Null when the
    // file reads as no picture, is above MaxPixels or does not decode whole (its data end too early).
    static QImage read(const QString& path, const QSize& scaledTo = QSize());
    // The same for a picture held in memory.
    static QImage fromData(const QByteArray& data, const QSize& scaledTo = QSize());
};
