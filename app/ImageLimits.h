#pragma once
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

// Pictures from servers (slides, skin images, teacher photos) are looked at in their header before any pixel is
// decoded: one that names more than MaxPixels is refused, so a small file cannot make a huge picture.
class ImageLimits
{
public:
    ImageLimits() = delete;

    static constexpr qint64 MaxPixels = 4096LL * 4096LL;

    // The picture size the file's header names; invalid when the file reads as no picture.
    static QSize headerSize(const QString& path);
    // True when the header names a size above MaxPixels.
    static bool tooLarge(const QSize& size);
    // The picture decoded once, at the size scaledTo when that is valid and not empty. Null when the
    // file reads as no picture, is above MaxPixels or does not decode whole.
    static QImage read(const QString& path, const QSize& scaledTo = QSize());
    // The same for a picture held in memory.
    static QImage fromData(const QByteArray& data);
};
