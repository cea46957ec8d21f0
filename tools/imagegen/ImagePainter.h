#pragma once
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QSize>
#include <QString>

#include <functional>

// Paints the client's images. Every painter draws in logical pixels onto an image of size * scale, so one
// painter serves the ordinary and the double-density folder.
// Blurs a premultiplied image in place (three box passes approximate a Gaussian); used for soft shadows.
void blurImage(QImage& image, int radius);

// A gear with a round hole in the given colour, filling most of the picture.
void paintGear(QPainter& p, const QSizeF& s, const QColor& colour);

class ImagePainter
{
public:
    using Paint = std::function<void(QPainter&, const QSizeF&)>;

    explicit ImagePainter(QString outputRoot);

    // Writes every image; false when one could not be written.
    bool writeAll();

    // The frames of the waiting animation, to be joined into waiting.gif.
    bool writeWaitingFrames(const QString& folder, int frames);

private:
    bool write(const QString& relativePath, QSize size, int scale, const Paint& paint);
    bool writeBoth(const QString& name, QSize size, const Paint& paint);

    QString m_root;
};
