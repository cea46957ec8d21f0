/*
 * Checks how a project picture is drawn on its blackboard page and how the hint bubble is sized
 * and painted. The page test writes a solid red picture, has the page load it, grabs the page and
 * finds the red area, which must agree with the rectangle that targetRect() computes. The bubble
 * test compares its size with the label inside it and then samples single pixels for the arrow and
 * the translucent body.
 */
#include "ProjectDemoPopWidget.h"
#include "ProjectDemoWidget.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The limits leave room for pixels blended with the board at the picture's edge.
bool isRed(QRgb pixel)
{
    return qRed(pixel) > 200 && qGreen(pixel) < 40 && qBlue(pixel) < 40;
}

// The red region's bounding box in a grab of the widget.
QRect redArea(const QImage& grab)
{
    // Uniting a null rectangle with another gives the other, so the box starts at the first red
    // pixel and stays null if there is none.
    QRect box;
    for (int y = 0; y < grab.height(); ++y)
        for (int x = 0; x < grab.width(); ++x)
            if (isRed(grab.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

TEST(ProjectDemoWidget, PictureFitsTheSlideAreaOnTheBlackboard)
{
    QTemporaryDir dir;
    ProjectDemoWidget page;
    page.resize(800, 600);
    page.setPPTWidgetWH(800, 600);
    // The smaller of the two ratios wins and the rest is split evenly. 1600 x 900 is scaled by 0.5
    // to 800 x 450, leaving (600 - 450) / 2 = 75 above; 600 x 800 is scaled by 0.75 to 450 x 600,
    // leaving 175 at the left. Small pictures are enlarged: 400 x 300 doubles.
    const struct
    {
        QSize picture;
        QRect drawn;
    } cases[] = {
        { { 1600, 900 }, { 0, 75, 800, 450 } },
        { { 600, 800 }, { 175, 0, 450, 600 } },
        { { 400, 300 }, { 0, 0, 800, 600 } },
    };
    for (const auto& c : cases) {
        QImage picture(c.picture, QImage::Format_RGB32);
        picture.fill(Qt::red);
        // One file name, rewritten: the page shows the newest picture.
        const QString path = dir.filePath("projectDemo.jpg");
        // PNG data under a .jpg name: the red stays exact, and the page has to recognise the
        // format by content.
        ASSERT_TRUE(picture.save(path, "PNG"));
        page.setPPTName(path);
        const QImage grab = page.grab().toImage();
        const QRect found = redArea(grab);
        // The rounded clip may take the corner pixels of a picture that fills the page.
        EXPECT_NEAR(found.left(), c.drawn.left(), 1) << c.picture.width();
        EXPECT_NEAR(found.top(), c.drawn.top(), 1) << c.picture.width();
        EXPECT_NEAR(found.right(), c.drawn.right(), 1) << c.picture.width();
        EXPECT_NEAR(found.bottom(), c.drawn.bottom(), 1) << c.picture.width();
        EXPECT_EQ(ProjectDemoWidget::targetRect(c.picture, 800, 600), c.drawn);
    }

    // A missing file leaves only the blackboard.
    page.setPPTName(dir.filePath("missing.jpg"));
    const QImage board = page.grab().toImage();
    EXPECT_TRUE(redArea(board).isNull());
    EXPECT_EQ(qAlpha(board.pixel(400, 300)), 255);
    // An empty picture has no ratio to scale by, so the whole area is returned.
    EXPECT_EQ(ProjectDemoWidget::targetRect(QSize(0, 0), 800, 600), QRect(0, 0, 800, 600));
}

TEST(ProjectDemoPopWidget, SizeFollowsTheHintAndTheArrowPointsUpFromTheMiddle)
{
    ProjectDemoPopWidget tip;
    QLabel* label = tip.label();
    EXPECT_EQ(tip.size(), QSize(label->width() + 14 + 29, label->height() + 14));
    EXPECT_EQ(tip.closeButton()->size(), QSize(14, 14));
    EXPECT_GT(label->width(), 200);

    QImage grab(tip.size(), QImage::Format_ARGB32);
    grab.fill(Qt::transparent);
    // Empty render flags leave out the child widgets, so the label's text cannot disturb the
    // pixels sampled below.
    tip.render(&grab, QPoint(), QRegion(), QWidget::RenderFlags());
    const int mid = tip.width() / 2;
    EXPECT_GT(qAlpha(grab.pixel(mid, 3)), 0); // the arrow
    // At this height the arrow reaches less than 12 pixels to either side of the middle.
    EXPECT_EQ(qAlpha(grab.pixel(mid - 12, 3)), 0);
    EXPECT_EQ(qAlpha(grab.pixel(mid + 12, 3)), 0);
    EXPECT_NEAR(qAlpha(grab.pixel(mid, tip.height() / 2)), 50, 2); // the translucent bubble
}
