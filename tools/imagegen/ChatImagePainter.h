#pragma once
#include <QPainter>
#include <QSize>
#include <QString>

#include <functional>

// Paints the images of the classroom's chat panel, its class notices, the star reward and the project picture:
// the send icons, the empty-state picture, the four round avatars, the notice icons, the big star, the
// blackboard and the tip's close button. write puts one image at a path under the resources folder.
class ChatImagePainter
{
public:
    using Paint = std::function<void(QPainter&, const QSizeF&)>;
    using Write = std::function<bool(const QString& relativePath, QSize size, int scale, const Paint& paint)>;

    static bool writeAll(const Write& write);
};
