/*
 * Checks the mask widget by the colour it leaves on a white canvas, together with the window flags
 * and properties it exposes. No window is shown: the widget is rendered straight into a pixmap.
 */
#include "AlphaLayoutMaskWidget.h"

#include <QPainter>
#include <QPixmap>
#include <QVariant>
#include <gtest/gtest.h>

namespace {

// The colour of the centre pixel after painting the mask over a white background.
QColor overWhite(AlphaLayoutMaskWidget& mask)
{
    QPixmap canvas(mask.size());
    canvas.fill(Qt::white);
    // Leaving out DrawWindowBackground keeps the white fill under the mask, so the sampled pixel
    // shows only what the widget itself paints.
    mask.render(&canvas, QPoint(), QRegion(), QWidget::DrawChildren);
    return canvas.toImage().pixelColor(mask.width() / 2, mask.height() / 2);
}

} // namespace

TEST(AlphaLayoutMaskWidget, DefaultsPaintNothingVisible)
{
    AlphaLayoutMaskWidget mask;
    mask.resize(40, 30);
    EXPECT_EQ(mask.backgroundColor().alpha(), 0);
    EXPECT_DOUBLE_EQ(mask.opacity(), 1.0);
    EXPECT_TRUE(mask.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(mask.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(mask.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(overWhite(mask), QColor(Qt::white));
}

TEST(AlphaLayoutMaskWidget, ColourAndOpacityDarken)
{
    AlphaLayoutMaskWidget mask;
    mask.resize(40, 30);
    // Setting the value by name also proves that it is a declared property, as setProperty returns
    // false for an undeclared one.
    ASSERT_TRUE(mask.setProperty("backgroundColor", QColor(QStringLiteral("#B3000000"))));
    const QColor dark = overWhite(mask);
    // Black with alpha 0xB3 (179) over white leaves 255 - 179 = 76; the tolerance of 2 allows for
    // rounding.
    EXPECT_NEAR(dark.red(), 255 - 0xB3, 2);
    ASSERT_TRUE(mask.setProperty("opacity", 0.5));
    EXPECT_DOUBLE_EQ(mask.property("opacity").toDouble(), 0.5);
    const QColor lighter = overWhite(mask);
    EXPECT_GT(lighter.red(), dark.red());
    EXPECT_LT(lighter.red(), 255);
}
