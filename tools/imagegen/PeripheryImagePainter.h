#pragma once
#include <QPainter>
#include <QSize>
#include <QString>

#include <functional>

// Paints the images of the settings panel and of eye protection: backgrounds, tip bubbles, caption icons,
// check marks and the captioned buttons. write puts one image at a path under the resources folder,
// drawn in logical pixels at the given scale.
class PeripheryImagePainter
{
public:
    using Paint = std::function<void(QPainter&, const QSizeF&)>;
    using Write = std::function<bool(const QString& relativePath, QSize size, int scale, const Paint& paint)>;

    static bool writeAll(const Write& write);
};
