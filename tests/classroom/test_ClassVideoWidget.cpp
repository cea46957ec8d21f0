#include "ClassVideoWidget.h"
#include "WidgetPaint.h"

#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace {

char* uniformYuv(int w, int h, unsigned char y, unsigned char u, unsigned char v)
{
    auto* buf = static_cast<char*>(std::malloc(static_cast<size_t>(w * h * 3 / 2)));
    std::memset(buf, y, static_cast<size_t>(w * h));
    std::memset(buf + w * h, u, static_cast<size_t>(w * h / 4));
    std::memset(buf + w * h + w * h / 4, v, static_cast<size_t>(w * h / 4));
    return buf;
}

char* uniformRgb(int w, int h, QColor c, size_t bytes = 0)
{
    if (bytes == 0)
        bytes = static_cast<size_t>(w * h * 3);
    auto* buf = static_cast<char*>(std::malloc(bytes));
    for (size_t i = 0; i + 2 < bytes; i += 3) {
        buf[i] = static_cast<char>(c.red());
        buf[i + 1] = static_cast<char>(c.green());
        buf[i + 2] = static_cast<char>(c.blue());
    }
    return buf;
}

QColor centre(QWidget& widget)
{
    return paintWidget(widget).pixelColor(widget.width() / 2, widget.height() / 2);
}

// Equal within one step per channel.
::testing::AssertionResult near(const QColor& got, const QColor& want)
{
    if (got.alpha() == want.alpha() && std::abs(got.red() - want.red()) <= 1
        && std::abs(got.green() - want.green()) <= 1 && std::abs(got.blue() - want.blue()) <= 1)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got rgba(" << got.red() << "," << got.green() << "," << got.blue() << ","
                                         << got.alpha() << "), want rgba(" << want.red() << "," << want.green() << ","
                                         << want.blue() << "," << want.alpha() << ")";
}

int truncatedClamped(double value)
{
    const int v = static_cast<int>(value);
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

struct VideoWidgetTest : ::testing::Test
{
    VideoWidgetTest() { widget.resize(320, 240); }
    // The widget shown and painted with a uniform 320 x 240 frame.
    void showFrame(unsigned char y, unsigned char u, unsigned char v)
    {
        widget.show();
        QApplication::processEvents();
        char* frame = uniformYuv(320, 240, y, u, v);
        widget.DisplayVideoFrameYUV(frame, 320, 240, 115200);
        QApplication::processEvents();
    }
    ClassVideoWidget widget;
};

} // namespace

TEST_F(VideoWidgetTest, WithoutFrameBlackInsideTheRoundedCorners)
{
    const QImage out = paintWidget(widget);
    EXPECT_EQ(out.pixelColor(160, 120), QColor(Qt::black));
    EXPECT_EQ(out.pixelColor(2, 120), QColor(Qt::black));
    EXPECT_EQ(out.pixelColor(0, 0).alpha(), 0); // radii 16 x 12: the corner stays out
    EXPECT_EQ(out.pixelColor(319, 239).alpha(), 0);
}

TEST_F(VideoWidgetTest, UniformYuvFramesGiveTheirColour)
{
    // red = Y + 1.370705 (V - 128), green = Y - 0.698001 (V - 128) - 0.703125 (U - 128),
    // blue = Y + 1.732446 (U - 128), each truncated and clamped to 0..255.
    const struct
    {
        int y, u, v;
        QColor rgb;
    } cases[] = {
        { 100, 128, 128, QColor(100, 100, 100) },
        { 100, 128, 200, QColor(198, 49, 100) },
        { 100, 60, 200, QColor(198, 97, 0) },
        { 100, 200, 60, QColor(6, 96, 224) },
        { 250, 255, 255, QColor(255, 72, 255) },
        { 5, 0, 0, QColor(0, 184, 0) },
    };
    for (const auto& c : cases) {
        char* frame = uniformYuv(320, 240, c.y, c.u, c.v);
        widget.DisplayVideoFrameYUV(frame, 320, 240, 320 * 240 * 3 / 2);
        EXPECT_EQ(frame, nullptr);
        EXPECT_TRUE(near(centre(widget), c.rgb)) << c.y << "," << c.u << "," << c.v;
    }
}

TEST(VideoWidgetConversion, EveryChromaPairWithinOneOfTheFormulaInDoubles)
{
    // 512 x 512: each of the 256 x 256 chroma samples (U the column, V the row) under four lumas of its own; 516
    // wide, the last four pixels of each row come after the last whole group of eight.
    for (const int w : { 512, 516 }) {
        constexpr int h = 512;
        std::vector<unsigned char> yuv(w * h * 3 / 2);
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col)
                yuv[row * w + col] = static_cast<unsigned char>(row * 7 + col * 13);
        for (int i = 0; i < w * h / 4; ++i) {
            yuv[w * h + i] = static_cast<unsigned char>(i % 256);
            yuv[w * h + w * h / 4 + i] = static_cast<unsigned char>(i / 256);
        }
        QImage out(w, h, QImage::Format_RGB32);
        ClassVideoWidget::convertYuvToRgb32(yuv.data(), w, h, out);
        int off = 0;
        for (int row = 0; row < h; ++row) {
            for (int col = 0; col < w; ++col) {
                const double y = yuv[row * w + col];
                const double cu = yuv[w * h + (row / 2) * (w / 2) + col / 2] - 128;
                const double cv = yuv[w * h + w * h / 4 + (row / 2) * (w / 2) + col / 2] - 128;
                const QColor want(truncatedClamped(y + 1.370705 * cv),
                    truncatedClamped(y - 0.698001 * cv - 0.703125 * cu), truncatedClamped(y + 1.732446 * cu));
                const QColor got = out.pixelColor(col, row);
                if (!near(got, want))
                    ADD_FAILURE() << w << " wide, " << col << "," << row << ": " << near(got, want).message();
                off += got != want;
            }
        }
        EXPECT_LT(off, w * h / 1000) << w; // one step off only where the formula ends right on a whole number
    }
}

TEST_F(VideoWidgetTest, ChromaSamplesCoverTwoByTwoPixels)
{
    // Four columns of chroma in a 8 x 4 frame: the left half of the picture red-shifted, the right half not.
    char* frame = uniformYuv(8, 4, 100, 128, 128);
    unsigned char* v = reinterpret_cast<unsigned char*>(frame) + 32 + 8;
    v[0] = v[1] = v[4] = v[5] = 200; // chroma rows 0 and 1, columns 0 and 1
    widget.resize(8, 4);
    widget.setBorderRound(QSize(0, 0));
    widget.DisplayVideoFrameYUV(frame, 8, 4, 48);
    const QImage out = paintWidget(widget);
    for (int row = 0; row < 4; ++row) {
        EXPECT_TRUE(near(out.pixelColor(3, row), QColor(198, 49, 100))) << row;
        EXPECT_TRUE(near(out.pixelColor(4, row), QColor(100, 100, 100))) << row;
    }
}

TEST_F(VideoWidgetTest, TheNewerFrameShowsWhateverItsKind)
{
    char* yuv = uniformYuv(320, 240, 100, 128, 128);
    char* rgb = uniformRgb(320, 240, QColor(10, 200, 30));
    widget.DisplayVideoFrameYUV(yuv, 320, 240, 115200);
    widget.DisplayVideoFrameRGB(rgb, 320, 240, 230400);
    EXPECT_EQ(rgb, nullptr);
    EXPECT_EQ(centre(widget), QColor(10, 200, 30));
    yuv = uniformYuv(320, 240, 100, 128, 128);
    widget.DisplayVideoFrameYUV(yuv, 320, 240, 115200);
    EXPECT_EQ(centre(widget), QColor(100, 100, 100));
}

TEST_F(VideoWidgetTest, ShortOrMisshapenFramesAreFreedUnshown)
{
    char* good = uniformRgb(240, 160, QColor(10, 200, 30));
    widget.DisplayVideoFrameRGB(good, 240, 160, 115200); // the vendor line's frame fills a record exactly
    ASSERT_EQ(centre(widget), QColor(10, 200, 30));

    const struct
    {
        bool rgb;
        int w, h;
        unsigned size;
    } cases[] = {
        { true, 320, 240, 115200 }, // an I420-sized buffer read as RGB would over-read by half
        { false, 320, 240, 115199 }, { false, 0, 240, 115200 }, { false, 320, -2, 115200 },
        { false, 322, 240, 200000 }, // width no multiple of 4
        { false, 320, 239, 200000 }, // odd height
        { true, 65536, 65536, 115200 }, // the product overflows an int
    };
    for (const auto& c : cases) {
        char* frame = static_cast<char*>(std::malloc(c.size));
        std::memset(frame, 0, c.size);
        if (c.rgb)
            widget.DisplayVideoFrameRGB(frame, c.w, c.h, c.size);
        else
            widget.DisplayVideoFrameYUV(frame, c.w, c.h, c.size);
        EXPECT_EQ(frame, nullptr);
        EXPECT_EQ(centre(widget), QColor(10, 200, 30)) << c.w << "x" << c.h << " " << c.size;
    }
    EXPECT_EQ(widget.refusedCount(), 7);
    char* none = nullptr;
    widget.DisplayVideoFrameYUV(none, 320, 240, 115200);
    EXPECT_TRUE(widget.hasFrame());
}

TEST_F(VideoWidgetTest, ClearSchedulesNoPaintAndTheNextPaintIsBlack)
{
    showFrame(100, 128, 128);
    const int paints = widget.paintCount();
    widget.ClearVideoFrame();
    QApplication::processEvents();
    EXPECT_EQ(widget.paintCount(), paints);
    EXPECT_FALSE(widget.hasFrame());
    EXPECT_EQ(centre(widget), QColor(Qt::black));
}

TEST_F(VideoWidgetTest, FramesBetweenTwoLoopPassesGiveOnePaint)
{
    widget.show();
    QApplication::processEvents();
    const int paints = widget.paintCount();
    for (int i = 0; i < 10; ++i) {
        char* frame = uniformYuv(320, 240, static_cast<unsigned char>(20 * i), 128, 128);
        widget.DisplayVideoFrameYUV(frame, 320, 240, 115200);
    }
    QApplication::processEvents();
    EXPECT_EQ(widget.paintCount(), paints + 1);
    EXPECT_EQ(centre(widget), QColor(180, 180, 180));
}

TEST_F(VideoWidgetTest, RepaintsWithoutANewFrameOnlyCopyTheRenderedPicture)
{
    showFrame(100, 128, 200);
    const int paints = widget.paintCount();
    const int renders = widget.renderCount();
    EXPECT_EQ(widget.convertCount(), 1);

    // What an overlay's repaint asks of the widget under it.
    QWidget overlay(&widget);
    overlay.setGeometry(widget.rect());
    overlay.show();
    for (int i = 0; i < 3; ++i)
        overlay.repaint(QRect(100, 100, 40, 30));
    EXPECT_EQ(widget.paintCount(), paints + 3);
    EXPECT_EQ(widget.renderCount(), renders);
    EXPECT_EQ(widget.convertCount(), 1);
    EXPECT_TRUE(near(centre(widget), QColor(198, 49, 100)));

    // A new size scales the held picture again without converting the frame again.
    widget.resize(371, 279);
    QApplication::processEvents();
    EXPECT_EQ(widget.renderCount(), renders + 1);
    EXPECT_EQ(widget.convertCount(), 1);
    const QImage out = paintWidget(widget);
    EXPECT_TRUE(near(out.pixelColor(185, 139), QColor(198, 49, 100)));
    EXPECT_EQ(out.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(out.pixelColor(370, 278).alpha(), 0);
    EXPECT_TRUE(near(out.pixelColor(2, 139), QColor(198, 49, 100)));
}

namespace {

// A backdrop that keeps the region of every paint it gets: its left half one colour, its right half another.
struct Backdrop : QWidget
{
    void paintEvent(QPaintEvent* event) override
    {
        painted += event->region();
        QPainter painter(this);
        painter.fillRect(event->rect(), left);
        painter.fillRect(QRect(width() / 2, 0, width() - width() / 2, height()) & event->rect(), right);
    }
    QRegion painted;
    QColor left { 90, 60, 200 };
    QColor right { 20, 160, 40 };
};

struct Fill : QWidget
{
    explicit Fill(QWidget* parent, QColor colour)
        : QWidget(parent)
        , colour(colour)
    { }
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), colour); }
    QColor colour;
};

struct VideoWidgetOnABackdrop : ::testing::Test
{
    VideoWidgetOnABackdrop()
    {
        backdrop.resize(500, 400);
        video->setGeometry(40, 30, 371, 279);
    }
    void showFrame(unsigned char y)
    {
        char* frame = uniformYuv(320, 240, y, 128, 128);
        video->DisplayVideoFrameYUV(frame, 320, 240, 115200);
        QApplication::processEvents();
    }
    // The window's picture at a point of the video widget.
    QColor at(int x, int y) { return backdrop.grab().toImage().pixelColor(video->pos() + QPoint(x, y)); }

    Backdrop backdrop;
    // Stacked under the video's bottom-right corner.
    Fill* under = new Fill(&backdrop, QColor(200, 30, 30));
    ClassVideoWidget* video = new ClassVideoWidget(&backdrop);
};

} // namespace

TEST_F(VideoWidgetOnABackdrop, ANewFrameRepaintsNothingUnderTheWidget)
{
    under->setGeometry(380, 290, 60, 40);
    // A translucent overlay over the top-right corner: painted over the video, never into its copy of the backdrop.
    auto* over = new Fill(&backdrop, QColor(0, 0, 0, 128));
    over->setGeometry(390, 20, 40, 30);
    backdrop.show();
    QApplication::processEvents();
    const int copies = video->backdropCount();
    EXPECT_GE(copies, 1);

    for (int i = 0; i < 2; ++i) {
        backdrop.painted = QRegion();
        const int paints = video->paintCount();
        showFrame(static_cast<unsigned char>(60 + 80 * i));
        EXPECT_EQ(video->paintCount(), paints + 1);
        EXPECT_TRUE(backdrop.painted.isEmpty()) << backdrop.painted.boundingRect().width();
    }
    EXPECT_EQ(video->backdropCount(), copies);

    // The corners show what lies under them through their rounded coverage, the picture fills the rest.
    EXPECT_EQ(at(0, 0), QColor(90, 60, 200));
    EXPECT_EQ(at(0, 278), QColor(90, 60, 200));
    EXPECT_EQ(at(370, 278), QColor(200, 30, 30));
    EXPECT_EQ(at(370, 0), QColor(10, 80, 20)); // the overlay once over the backdrop's right half
    EXPECT_TRUE(near(at(185, 2), QColor(140, 140, 140)));
    EXPECT_TRUE(near(at(2, 139), QColor(140, 140, 140)));
    EXPECT_TRUE(near(at(185, 139), QColor(140, 140, 140)));
}

TEST_F(VideoWidgetOnABackdrop, TheRoundedEdgeIsThePictureComposedOverWhatLiesUnder)
{
    // Large corners over both halves of the backdrop and the widget stacked under one of them: every pixel of the
    // widget is the picture kept by the rounded coverage with what lies under it behind, as the raster engine
    // composes them.
    under->setGeometry(380, 290, 60, 40);
    video->setBorderRound({ 60, 60 });
    backdrop.show();
    showFrame(140);
    const QRect area = video->geometry();
    const QImage shown = backdrop.grab().toImage().copy(area).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    video->hide();
    const QImage behind = backdrop.grab().toImage().copy(area).convertToFormat(QImage::Format_ARGB32_Premultiplied);

    QImage mask(area.size(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRect(QPoint(), area.size()), 60, 60, Qt::RelativeSize);
        painter.fillPath(path, Qt::white);
    }
    QImage want(area.size(), QImage::Format_ARGB32_Premultiplied);
    want.fill(shown.pixelColor(area.width() / 2, area.height() / 2));
    {
        QPainter painter(&want);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.drawImage(0, 0, mask);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationOver);
        painter.drawImage(0, 0, behind);
    }
    int differing = 0;
    for (int row = 0; row < want.height(); ++row) {
        for (int col = 0; col < want.width(); ++col)
            differing += shown.pixel(col, row) != want.pixel(col, row);
    }
    EXPECT_EQ(differing, 0);
    EXPECT_NE(want.pixel(10, 10), want.pixel(area.width() / 2, area.height() / 2)); // the corners are rounded
}

TEST_F(VideoWidgetOnABackdrop, TheCopyUnderTheCornersFollowsWhatChangesUnderThem)
{
    backdrop.setObjectName("backdrop");
    under->hide();
    backdrop.show();
    showFrame(100);
    ASSERT_EQ(at(370, 0), QColor(20, 160, 40));

    const struct
    {
        const char* change;
        std::function<void()> apply;
        QPoint corner;
        QColor shown;
    } cases[] = {
        { "the video moved", [&] { video->move(260, 30); }, { 0, 0 }, QColor(20, 160, 40) },
        { "the video moved back", [&] { video->move(40, 30); }, { 0, 0 }, QColor(90, 60, 200) },
        { "the backdrop restyled",
            [&] {
                backdrop.setAttribute(Qt::WA_StyledBackground);
                backdrop.left = backdrop.right = Qt::transparent;
                backdrop.setStyleSheet("#backdrop { background: rgb(250, 200, 0); }");
            },
            { 0, 278 }, QColor(250, 200, 0) },
        { "a widget under it shown", [&] { under->setGeometry(380, 290, 60, 40), under->show(); }, { 370, 278 },
            QColor(200, 30, 30) },
        { "its parent moved within the window",
            [&] {
                auto* box = new QWidget(&backdrop);
                box->setGeometry(0, 0, 500, 400);
                box->show();
                video->setParent(box);
                video->show();
                box->move(-40, 100);
                box->lower();
            },
            { 0, 0 }, QColor(250, 200, 0) },
    };
    for (const auto& c : cases) {
        c.apply();
        QApplication::processEvents();
        EXPECT_EQ(backdrop.grab().toImage().pixelColor(video->mapTo(&backdrop, c.corner)), c.shown) << c.change;
        const QPoint middle = video->mapTo(&backdrop, QPoint(185, 139));
        EXPECT_TRUE(near(backdrop.grab().toImage().pixelColor(middle), QColor(100, 100, 100))) << c.change;
    }

    // Rounder corners reach further into the picture.
    video->setBorderRound({ 60, 60 });
    QApplication::processEvents();
    EXPECT_EQ(backdrop.grab().toImage().pixelColor(video->mapTo(&backdrop, QPoint(8, 8))), QColor(250, 200, 0));
}

TEST(VideoWidgetScale, FramesScaledUpAreTheSmoothDrawWithinOne)
{
    struct Case
    {
        QSize frame;
        QSize widget;
        int most; // the largest difference allowed in a channel
    };
    const Case cases[] = {
        { { 240, 160 }, { 371, 279 }, 1 }, // the vendor line's frame in the classroom
        { { 320, 240 }, { 371, 279 }, 1 }, { { 240, 160 }, { 641, 481 }, 1 },
        { { 8, 6 }, { 371, 279 }, 1 }, // mostly edges
        { { 240, 160 }, { 240, 161 }, 1 }, // one axis as it is
        { { 320, 240 }, { 200, 150 }, 0 }, // scaled down: the smooth draw itself
    };
    std::srand(7);
    for (const Case& c : cases) {
        const int w = c.frame.width();
        const int h = c.frame.height();
        const size_t bytes = static_cast<size_t>(w * h * 3);
        auto* frame = static_cast<char*>(std::malloc(bytes));
        QImage picture(c.frame, QImage::Format_RGB32);
        for (int row = 0; row < h; ++row) {
            for (int col = 0; col < w; ++col) {
                char* px = frame + (row * w + col) * 3;
                for (int i = 0; i < 3; ++i)
                    px[i] = static_cast<char>(std::rand() & 0xff);
                picture.setPixel(col, row,
                    qRgb(static_cast<unsigned char>(px[0]), static_cast<unsigned char>(px[1]),
                        static_cast<unsigned char>(px[2])));
            }
        }
        QImage want(c.widget, QImage::Format_RGB32);
        {
            QPainter painter(&want);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(want.rect(), picture);
        }
        ClassVideoWidget widget;
        widget.resize(c.widget);
        widget.setBorderRound(QSize(0, 0));
        widget.DisplayVideoFrameRGB(frame, w, h, static_cast<unsigned>(bytes));
        const QImage got = paintWidget(widget).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(got.size(), want.size());
        int most = 0;
        for (int row = 0; row < want.height(); ++row) {
            const auto* g = reinterpret_cast<const QRgb*>(got.constScanLine(row));
            const auto* r = reinterpret_cast<const QRgb*>(want.constScanLine(row));
            for (int col = 0; col < want.width(); ++col) {
                most = std::max({ most, std::abs(qRed(g[col]) - qRed(r[col])),
                    std::abs(qGreen(g[col]) - qGreen(r[col])), std::abs(qBlue(g[col]) - qBlue(r[col])) });
            }
        }
        EXPECT_LE(most, c.most) << w << "x" << h << " to " << c.widget.width() << "x" << c.widget.height();
    }
}

// A new frame scaled up is written straight into the picture the widget paints on, where the paint covers the whole
// widget: the same pixels as the copy of the scaled picture that a later repaint makes, at any place in the picture,
// and as the frame converted whole and then scaled.
TEST(VideoWidgetScale, ANewFrameWrittenStraightIntoThePaintIsWhatItsCopyShows)
{
    if (!__builtin_cpu_supports("avx2"))
        GTEST_SKIP() << "written straight only with AVX2";
    std::srand(11);
    for (const QSize size : { QSize(321, 241), QSize(371, 279) }) {
        for (const QPoint at : { QPoint(), QPoint(7, 5) }) {
            ClassVideoWidget widget;
            widget.resize(size);
            auto* frame = static_cast<char*>(std::malloc(115200));
            for (int i = 0; i < 115200; ++i)
                frame[i] = static_cast<char>(std::rand() & 0xff);
            const std::vector<char> frameCopy(frame, frame + 115200);
            widget.DisplayVideoFrameYUV(frame, 320, 240, 115200);
            QImage direct(size + QSize(10, 10), QImage::Format_ARGB32_Premultiplied);
            direct.fill(Qt::transparent);
            QImage copied = direct;
            copied.detach();
            widget.render(&direct, at, QRegion(), QWidget::RenderFlags());
            EXPECT_EQ(widget.directPaintCount(), 1);
            widget.render(&copied, at, QRegion(), QWidget::RenderFlags());
            EXPECT_EQ(widget.directPaintCount(), 1);
            EXPECT_EQ(widget.renderCount(), 1);
            EXPECT_EQ(direct, copied);
            // Converted as it is scaled: the picture of the frame converted whole, scaled after a resize.
            ClassVideoWidget whole;
            whole.resize(320, 240);
            auto* same = static_cast<char*>(std::malloc(115200));
            std::memcpy(same, frameCopy.data(), 115200);
            whole.DisplayVideoFrameYUV(same, 320, 240, 115200);
            paintWidget(whole);
            whole.resize(size);
            QImage scaled = direct;
            scaled.detach();
            whole.render(&scaled, at, QRegion(), QWidget::RenderFlags());
            EXPECT_EQ(scaled, direct);
            // A paint of a part of the widget copies.
            auto* next = static_cast<char*>(std::malloc(115200));
            std::memset(next, 90, 115200);
            widget.DisplayVideoFrameYUV(next, 320, 240, 115200);
            widget.render(&copied, at, QRegion(0, 0, 50, 50), QWidget::RenderFlags());
            EXPECT_EQ(widget.directPaintCount(), 1);
        }
    }
}
