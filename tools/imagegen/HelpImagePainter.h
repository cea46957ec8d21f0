#pragma once
#include <QPainter>
#include <QSize>
#include <QString>

#include <functional>

// Paints the images of the classroom's help popups and banner: the empty and the ticked issue mark and the
// banner's alarm. write puts one image at a path under the resources folder.
class HelpImagePainter
{
public:
    using Paint = std::function<void(QPainter&, const QSizeF&)>;
    using Write = std::function<bool(const QString& relativePath, QSize size, int scale, const Paint& paint)>;

    static bool writeAll(const Write& write);
};
