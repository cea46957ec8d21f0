#include "ClassHelpSendedTextTicker.h"
#include "WidgetPaint.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

const QString kLong = QStringLiteral("调试人员正在赶来的路上... 请稍等，调试人员正在赶来的路上");

// The box of the pixels that are not the background, in an image.
QRect inkBox(const QImage& image, QRgb background)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != background)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

class Ticker : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(400, 60);
        ticker = new ClassHelpSendedTextTicker(&window);
        ticker->setGeometry(0, 0, 120, 42);
        ticker->setColor(Qt::red);
    }

    QWidget window;
    ClassHelpSendedTextTicker* ticker = nullptr;
};

} // namespace

TEST_F(Ticker, EmptyTextStopsAndPaintsNothingAndTheSameTextKeepsTheOffset)
{
    window.show();
    ticker->setText(kLong);
    ASSERT_TRUE(ticker->isScrolling());
    ticker->updateOffsetImage();
    ticker->updateOffsetImage();
    EXPECT_EQ(ticker->offset(), 20u);
    ticker->setText(kLong); // the same text: nothing starts again
    EXPECT_EQ(ticker->offset(), 20u);
    ticker->setColor(Qt::blue); // a colour keeps the offset too
    EXPECT_EQ(ticker->offset(), 20u);
    ticker->setSpeed(3); // the next tick only
    EXPECT_EQ(ticker->offset(), 20u);
    ticker->updateOffsetImage();
    EXPECT_EQ(ticker->offset(), 23u);

    ticker->setText(QString());
    EXPECT_FALSE(ticker->isScrolling());
    EXPECT_TRUE(ticker->textImage().isNull());
    EXPECT_EQ(inkBox(paintWidget(*ticker), qRgba(0, 0, 0, 0)), QRect());
    ticker->setText(kLong);
    EXPECT_EQ(ticker->offset(), 0u);
}

TEST_F(Ticker, ScrollsOnlyWhenTheImageIsMoreThanTheGapWiderThanTheLabel)
{
    window.show();
    ticker->setText(QStringLiteral("请稍等"));
    const int fit = ticker->textImage().width() - ClassHelpSendedTextTicker::Gap;
    ticker->resize(fit, 42); // image exactly 20 wider than the label
    EXPECT_FALSE(ticker->isScrolling());
    ticker->resize(fit - 1, 42);
    EXPECT_TRUE(ticker->isScrolling());
    ticker->resize(fit, 42);
    EXPECT_FALSE(ticker->isScrolling());
    EXPECT_EQ(ticker->offset(), 0u);
}

TEST_F(Ticker, NearTheEndTheStartFollowsTheRemainingColumns)
{
    window.show();
    ticker->setBackgroundColor(Qt::white); // every column of the image is opaque
    ticker->setText(kLong);
    const QImage text = ticker->textImage().toImage().convertToFormat(QImage::Format_ARGB32);
    const int w = ticker->width();
    const int rest = 50; // columns left of the image, fewer than the label's width
    ticker->setSpeed(uint(text.width() - rest));
    ticker->updateOffsetImage();
    ASSERT_EQ(ticker->offset(), uint(text.width() - rest));

    const QImage shown = paintWidget(*ticker).convertToFormat(QImage::Format_ARGB32);
    const int top = (ticker->height() - text.height()) / 2;
    int mismatches = 0;
    for (int y = 0; y < text.height(); ++y) {
        for (int x = 0; x < w; ++x) {
            const int source = x < rest ? text.width() - rest + x : x - rest;
            mismatches += shown.pixel(x, top + y) != text.pixel(source, y);
        }
    }
    EXPECT_EQ(mismatches, 0);

    // A full turn starts again at the left.
    ticker->setSpeed(uint(rest));
    ticker->updateOffsetImage();
    EXPECT_EQ(ticker->offset(), 0u);
}

TEST_F(Ticker, HaloMakesTheImageLargerAndTheTextMovesIn)
{
    ticker->setText(QStringLiteral("Help"));
    const QImage plain = ticker->textImage().toImage();
    ticker->setHaloColor(Qt::transparent); // only the text itself shows
    ticker->setHaloSize(2);
    const QImage halo = ticker->textImage().toImage();
    EXPECT_EQ(halo.size(), plain.size() + QSize(4, 4));
    const QRect plainInk = inkBox(plain, qRgba(0, 0, 0, 0));
    const QRect haloInk = inkBox(halo, qRgba(0, 0, 0, 0));
    ASSERT_FALSE(plainInk.isEmpty());
    // Glyphs and their outline are rasterised apart: the same place within a pixel.
    EXPECT_NEAR(haloInk.left() - plainInk.left(), 2, 1);
    EXPECT_NEAR(haloInk.top() - plainInk.top(), 2, 1);
}

TEST_F(Ticker, AHiddenTickerStartsNoTimerUntilShown)
{
    ticker->setText(kLong);
    EXPECT_FALSE(ticker->isScrolling());
    window.show();
    EXPECT_TRUE(ticker->isScrolling());
    ticker->hide(); // hiding alone does not stop it
    EXPECT_TRUE(ticker->isScrolling());
    ticker->setText(kLong + "!"); // the next rebuild does
    EXPECT_FALSE(ticker->isScrolling());
}
