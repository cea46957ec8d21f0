#pragma once
#include <QPainter>
#include <QSize>
#include <QString>

#include <functional>

// Paints the emergency class list's pictures: its header and page buttons in three states, the card and
// dialog buttons, the backgrounds, the no-class picture and the chooser's tick. write puts one image at a
// path under the resources folder.
class MvpImagePainter
{
public:
    using Paint = std::function<void(QPainter&, const QSizeF&)>;
    using Write = std::function<bool(const QString& relativePath, QSize size, int scale, const Paint& paint)>;

    static bool writeAll(const Write& write);
    // The demo school's teacher photos, one per teacher id, into folder (tools/demo-school/pictures/teachers).
    static bool writeTeachers(const QString& folder);
};
