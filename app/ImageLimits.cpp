#include "ImageLimits.h"

#include <QBuffer>
#include <QImageReader>

QSize ImageLimits::headerSize(const QString& path)
{
    if (path.isEmpty())
        return QSize();
    QImageReader reader(path);
    return reader.canRead() ? reader.size() : QSize();
}

bool ImageLimits::tooLarge(const QSize& size)
{
    return size.isValid() && qint64(size.width()) * qint64(size.height()) > MaxPixels;
}

namespace {

QImage readChecked(QImageReader& reader, const QSize& scaledTo)
{
    const QSize size = reader.canRead() ? reader.size() : QSize();
    if (!size.isValid() || size.isEmpty() || ImageLimits::tooLarge(size))
        return QImage();
    if (scaledTo.isValid() && !scaledTo.isEmpty())
        reader.setScaledSize(scaledTo);
    return reader.read();
}

} // namespace

QImage ImageLimits::read(const QString& path, const QSize& scaledTo)
{
    if (path.isEmpty())
        return QImage();
    QImageReader reader(path);
    return readChecked(reader, scaledTo);
}

QImage ImageLimits::fromData(const QByteArray& data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return readChecked(reader, QSize());
}
