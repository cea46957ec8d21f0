#pragma once
#include <QPainter>
#include <QSize>
#include <QString>

#include <functional>

// Paints the images of the classroom screen: the back button, the stars, the icons of the round tool buttons,
// the slide placeholder with its reload button and the video placeholders' photos. write puts
// one image at a path under the resources folder, drawn in logical pixels at the given scale.
class ClassroomImagePainter
{
public:
    using Paint = std::function<void(QPainter&, const QSizeF&)>;
    using Write = std::function<bool(const QString& relativePath, QSize size, int scale, const Paint& paint)>;

    static bool writeAll(const Write& write);
};
