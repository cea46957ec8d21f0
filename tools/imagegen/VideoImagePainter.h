#pragma once
#include <QPainter>
#include <QSize>
#include <QString>

#include <functional>

// Paints the images of the camera overlay and the speaker test: the overlay's icons, the play and stop marks
// and the speaker check's tip icon.
class VideoImagePainter
{
public:
    using Paint = std::function<void(QPainter&, const QSizeF&)>;
    using Write = std::function<bool(const QString& relativePath, QSize size, int scale, const Paint& paint)>;

    static bool writeAll(const Write& write);
};
