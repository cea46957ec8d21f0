/*
 * Reads image sizes and pictures from files or memory while enforcing a pixel limit. Both read
 * paths meet in readChecked(), which judges the size in the header before decoding and discards
 * the result when the decoder ran past the end of the data. Failures come back as an invalid size
 * or a null image.
 */
#include "ImageLimits.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

namespace {

// Reads through to another device and notes when the decoder asks for data past the end: some decoders (JPEG)
// fill a picture cut short with grey and report success.
class EndWatch : public QIODevice
{
public:
    explicit EndWatch(QIODevice* source)
        : m_source(source)
    {
        // Unbuffered, so readData() sees the decoder's own requests and not read-ahead by
        // QIODevice, which could reach the end by itself.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    bool ranOut() const { return m_ranOut; }
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_source->size(); }
    // Both positions must move together, because readData() reads from wherever the source stands.
    bool seek(qint64 pos) override { return QIODevice::seek(pos) && m_source->seek(pos); }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 got = m_source->read(data, maxSize);
        if (got == 0 && maxSize > 0)
            m_ranOut = true;
        return got;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QIODevice* m_source;
    bool m_ranOut = false;
};

QSize sizeOf(QIODevice* device)
{
    QImageReader reader(device);
    return reader.canRead() ? reader.size() : QSize();
}

QImage readChecked(QIODevice* source, const QSize& scaledTo)
{
    EndWatch watch(source);
    QImageReader reader(&watch);
    const QSize size = reader.canRead() ? reader.size() : QSize();
    // The limit applies to the original size, even when a small scaled size is requested.
    if (!size.isValid() || size.isEmpty() || ImageLimits::tooLarge(size))
        return QImage();
    if (scaledTo.isValid() && !scaledTo.isEmpty())
        reader.setScaledSize(scaledTo);
    const QImage image = reader.read();
    // Checked after decoding, since the flag is only complete once the decoder has finished
    // reading.
    return watch.ranOut() ? QImage() : image;
}

} // namespace

QSize ImageLimits::headerSize(const QString& path)
{
    if (path.isEmpty())
        return QSize();
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? sizeOf(&file) : QSize();
}

QSize ImageLimits::headerSize(const QByteArray& data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    return sizeOf(&buffer);
}

bool ImageLimits::tooLarge(const QSize& size)
{
    // Multiplied in 64 bits: 70000 x 70000 is 4.9 billion, too much for an int. An invalid size
    // counts as not too large, so callers check validity separately.
    return size.isValid() && qint64(size.width()) * qint64(size.height()) > MaxPixels;
}

QImage ImageLimits::read(const QString& path, const QSize& scaledTo)
{
    if (path.isEmpty())
        return QImage();
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? readChecked(&file, scaledTo) : QImage();
}

QImage ImageLimits::fromData(const QByteArray& data, const QSize& scaledTo)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    return readChecked(&buffer, scaledTo);
}
