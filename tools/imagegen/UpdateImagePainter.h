#pragma once
#include <QPainter>
#include <QSize>
#include <QString>

#include <functional>

// Paints the images of the update dialogs: the notices' icons and backgrounds and the progress bar's frame
// and fill. writeBoth writes one image into the ordinary and the double-density folder.
class UpdateImagePainter
{
public:
    using Paint = std::function<void(QPainter&, const QSizeF&)>;
    using WriteBoth = std::function<bool(const QString& name, QSize size, const Paint& paint)>;

    static bool writeAll(const WriteBoth& writeBoth);
};
