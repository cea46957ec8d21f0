#include "CustomTeacherPhotoLabel.h"
#include "MvpResources.h"
#include "ResourceNames.h"
#include "SchedulePage.h"
#include "ThemeManager.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

QImage render(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

TEST(TeacherPhotoLabel, DrawsThePhotoAsACircleInsideTheTealDisc)
{
    CustomTeacherPhotoLabel label;
    label.resize(102, 102);
    QPixmap photo(10, 10);
    photo.fill(Qt::red);
    label.setPhoto(photo);
    const QImage image = render(label);
    // Inside the 90 px circle at (6, 6): the photo; in the 6 px ring: the translucent teal; outside: nothing.
    EXPECT_EQ(image.pixelColor(51, 51), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(8, 51), QColor(Qt::red));
    const QColor ring = image.pixelColor(3, 51);
    EXPECT_NEAR(ring.alphaF(), 0.2, 0.02);
    EXPECT_NEAR(ring.red(), 0x3D, 6);
    EXPECT_NEAR(ring.green(), 0xCC, 6);
    EXPECT_EQ(image.pixelColor(2, 2).alpha(), 0); // beyond the disc
    // The corner of the photo's square lies outside its circle: ring colour, not the photo.
    EXPECT_NEAR(image.pixelColor(16, 16).green(), 0xCC, 6);

    label.setPhoto(QPixmap());
    EXPECT_NEAR(render(label).pixelColor(51, 51).alphaF(), 0.2, 0.02);
}

TEST(ClassCard, DrawsItsWhiteBodyBelowTheHeader)
{
    const QString previous = cachePath;
    MvpResources::init();
    cachePath.clear(); // no photo folder: nothing is downloaded
    MVPClassInfo info;
    info.classId = "1";
    SchedulePage card(info);
    ASSERT_EQ(card.size(), QSize(300, 400));
    const QImage image = render(card);
    // The header picture spans (10, 0) to (289, 115); the white body starts at y 30.
    EXPECT_EQ(image.pixelColor(5, 20).alpha(), 0);
    EXPECT_EQ(image.pixelColor(294, 20).alpha(), 0);
    const QColor header = image.pixelColor(150, 20);
    EXPECT_EQ(header.alpha(), 255);
    EXPECT_GT(header.blue(), header.green() + 40); // purple, not the white body
    EXPECT_EQ(image.pixelColor(150, 117), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(2, 200), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(150, 398), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(1, 31).alpha(), 0); // rounded corner
    cachePath = previous;
}

} // namespace

namespace {

TEST(MvpPictures, EveryPictureLoadsAndTheSuffixlessDisabledLookIsFound)
{
    MvpResources::init();
    for (const QString& path : ResourceNames::mvpResourcePaths())
        EXPECT_FALSE(QImage(path).isNull()) << path.toStdString();
    // The disabled cards name their picture without ".png": the image reader tries the known suffixes.
    EXPECT_FALSE(QPixmap(QStringLiteral(":/new/icon/image/MVP/btn_disable")).isNull());
}

} // namespace
