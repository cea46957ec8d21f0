#pragma once
#include <QPainter>
#include <QSize>
#include <QString>

#include <functional>

// Paints the images of the skin picker and its progress pages: the close and paging buttons, the chosen mark,
// the "new" badge, the loading and built-in skin previews, and the frames of the dinosaur animation.
class ThemePickerImagePainter
{
public:
    using Paint = std::function<void(QPainter&, const QSizeF&)>;
    using Write = std::function<bool(const QString& relativePath, QSize size, int scale, const Paint& paint)>;

    static bool writeAll(const Write& write);
    // The frames of themeDino.gif ("frame_000.png", ...), to be joined into the animation.
    static bool writeDinoFrames(const QString& folder, int frames);
};
