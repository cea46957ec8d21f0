/*
 * Checks that the photo widget paints its picture clipped to a centred circle and paints nothing
 * when the file cannot be read.
 */
#include "CustomStudentPhotoWidget.h"
#include "WidgetPaint.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(CustomStudentPhotoWidget, DrawsTheLargestCentredCircle)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("photo.png");
    QImage photo(40, 40, QImage::Format_RGB32);
    photo.fill(QColor(200, 30, 30));
    ASSERT_TRUE(photo.save(path));

    CustomStudentPhotoWidget widget;
    widget.resize(100, 60);
    widget.setPhotoName(path);
    EXPECT_EQ(widget.photoName(), path);
    const QImage out = paintWidget(widget);

    // A circle of diameter 60 centred at (50, 30): inside is the picture, the corners of its square stay empty.
    for (const QPoint p : { QPoint(50, 30), QPoint(22, 30), QPoint(77, 30), QPoint(50, 2), QPoint(50, 57) })
        EXPECT_EQ(out.pixelColor(p), QColor(200, 30, 30)) << p.x() << "," << p.y();
    // The shorter side gives a radius of 30, so on the middle row the circle spans x 20 to 80, and
    // 18 and 82 fall just outside. (22, 2) is inside the surrounding square but about 40 from the
    // centre.
    for (const QPoint p : { QPoint(18, 30), QPoint(82, 30), QPoint(22, 2), QPoint(78, 57), QPoint(5, 30) })
        EXPECT_EQ(out.pixelColor(p).alpha(), 0) << p.x() << "," << p.y();
}

TEST(CustomStudentPhotoWidget, PathWithoutPictureDrawsNothing)
{
    CustomStudentPhotoWidget widget;
    widget.resize(60, 60);
    widget.setPhotoName("/nonexistent/photo.png");
    const QImage out = paintWidget(widget);
    EXPECT_EQ(out.pixelColor(30, 30).alpha(), 0);
}
