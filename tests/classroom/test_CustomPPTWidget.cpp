/*
 * Drives the slide widget with synthetic mouse events and picture files, then reads back what it
 * emitted, stored and painted. Strokes go in through send() and come out twice, as comma-separated
 * text on a signal and as stored lines. The slide tests count decodes to pin down when a picture
 * is read again and when it is refused. The last test covers the placeholder page with its loading
 * and error texts and its reload button.
 */
#include "CustomNoPPTWidget.h"
#include "CustomPPTWidget.h"
#include "TestPictures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

struct MouseStep
{
    QEvent::Type type;
    Qt::MouseButton button;
    QPoint pos;
};

// sendEvent() delivers synchronously, so the widget has handled the step when this returns. As in
// Qt's own events, held is the state after the step: a press includes its button, a release no
// longer does.
void send(QWidget& widget, const MouseStep& step, Qt::MouseButtons held)
{
    QMouseEvent event(step.type, step.pos, widget.mapToGlobal(step.pos), step.button, held, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

// sent lists the expected signal texts, one per stroke, as x,y pairs joined by commas.
// storedLineSizes gives the point count of each line the widget keeps.
struct StrokeCase
{
    const char* name;
    std::vector<MouseStep> steps;
    QStringList sent;
    std::vector<int> storedLineSizes;
};

constexpr auto Press = QEvent::MouseButtonPress;
constexpr auto Move = QEvent::MouseMove;
constexpr auto Release = QEvent::MouseButtonRelease;

// The widget is 320 x 240, half the canvas: every canvas value is twice the widget position.
TEST(CustomPPTWidget, StrokesAreSentInCanvasUnits)
{
    // Press and release each add a point, so a click without movement stores two equal ones. A
    // press at x = 0 is rejected and the move after it adds nothing, yet the release at (15, 20)
    // still sends its own point as 30,40. Past the right edge nothing is clamped: x 350 on the 320
    // wide widget becomes 700. A right press discards the points collected so far, leaving only
    // the release at (90, 90), sent as 180,180.
    const std::vector<StrokeCase> cases = {
        { "single click", { { Press, Qt::LeftButton, { 50, 25 } }, { Release, Qt::LeftButton, { 50, 25 } } },
            { "100,50,100,50" }, { 2 } },
        { "press on the left edge starts nothing",
            { { Press, Qt::LeftButton, { 0, 25 } }, { Move, Qt::NoButton, { 60, 60 } },
                { Release, Qt::LeftButton, { 15, 20 } } },
            { "30,40" }, { 1 } },
        { "drag past the right edge",
            { { Press, Qt::LeftButton, { 300, 100 } }, { Move, Qt::NoButton, { 350, 100 } },
                { Release, Qt::LeftButton, { 350, 110 } } },
            { "600,200,700,200,700,220" }, { 3 } },
        { "right press mid-drag drops the stroke",
            { { Press, Qt::LeftButton, { 50, 50 } }, { Move, Qt::NoButton, { 70, 70 } },
                { Press, Qt::RightButton, { 80, 80 } }, { Release, Qt::LeftButton, { 90, 90 } } },
            { "180,180" }, { 1 } },
        { "release without any valid point", { { Release, Qt::LeftButton, { 0, 0 } } }, {}, {} },
        { "other buttons draw nothing",
            { { Press, Qt::RightButton, { 50, 50 } }, { Release, Qt::RightButton, { 60, 60 } } }, {}, {} },
    };
    for (const StrokeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new widget for each case keeps points of an unfinished stroke out of the next one.
        CustomPPTWidget widget;
        widget.resize(320, 240);
        QSignalSpy sent(&widget, &CustomPPTWidget::PPTLineToTeacher);
        Qt::MouseButtons held;
        for (const MouseStep& step : c.steps) {
            if (step.type == Press)
                held |= step.button;
            if (step.type == Release)
                held &= ~step.button;
            // A move has no button of its own, so it is sent with the left button held, which is
            // how Qt reports a drag.
            send(widget, step, step.type == Move ? Qt::MouseButtons(Qt::LeftButton) : held);
        }
        QStringList texts;
        for (const auto& args : sent)
            texts << args.at(0).toString();
        EXPECT_EQ(texts, c.sent);
        std::vector<int> sizes;
        for (const auto& line : widget.lines()) {
            sizes.push_back(line.points.size());
            EXPECT_FALSE(line.received);
        }
        EXPECT_EQ(sizes, c.storedLineSizes);
    }
}

TEST(CustomPPTWidget, TeacherLinesAreRedOwnStrokesBlueAndClearingEmptiesTheLayer)
{
    CustomPPTWidget widget;
    // At 640 x 480 the widget equals the canvas, so the stroke coordinates can be used directly as
    // pixel positions in the checks below.
    widget.resize(640, 480);
    widget.setPPTWidgetWH(640, 480);
    widget.PaintOnPPT(true, { { 20, 100 }, { 400, 100 } });
    widget.PaintOnPPT(false, {});
    send(widget, { Press, Qt::LeftButton, { 20, 300 } }, Qt::LeftButton);
    send(widget, { Move, Qt::NoButton, { 400, 300 } }, Qt::LeftButton);
    send(widget, { Release, Qt::LeftButton, { 400, 300 } }, Qt::NoButton);
    // The received line, the empty one and the mouse stroke. This has to be an ASSERT because
    // at(1) needs the entry to exist.
    ASSERT_EQ(widget.lines().size(), 3);
    EXPECT_TRUE(widget.lines().at(1).points.isEmpty()); // an empty point list is kept as a line

    const QImage shot = widget.grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(200, 100)), QColor(Qt::red));
    EXPECT_EQ(QColor(shot.pixel(200, 300)), QColor(Qt::blue));

    widget.clearLines();
    EXPECT_TRUE(widget.lines().isEmpty());
    // The layer itself has to be transparent again; a layer painted over in some other colour
    // would hide the slide.
    const QImage layer = widget.drawingLayer().toImage();
    for (const QPoint p : { QPoint(200, 100), QPoint(200, 300) })
        EXPECT_EQ(qAlpha(layer.pixel(p)), 0);
    const QImage cleared = widget.grab().toImage();
    EXPECT_NE(QColor(cleared.pixel(200, 100)), QColor(Qt::red));
}

TEST(CustomPPTWidget, TheSlideKeepsItsShapeCentredInTheArea)
{
    QTemporaryDir dir;
    const auto picture = [&](int w, int h) {
        const QString path = dir.path() + QString("/%1x%2.png").arg(w).arg(h);
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::white);
        image.save(path);
        return path;
    };
    // The smaller of the two scale factors wins and the rest is split evenly. For 160 x 90 that is
    // min(800/160, 600/90) = 5, giving 800 x 450 with (600 - 450) / 2 = 75 above. For 300 x 400 it
    // is 1.5, giving 450 x 600 with 175 at the left. A file that cannot be read yields the whole
    // area.
    EXPECT_EQ(CustomPPTWidget::pictureRect(picture(160, 90), 800, 600), QRect(0, 75, 800, 450));
    EXPECT_EQ(CustomPPTWidget::pictureRect(picture(400, 300), 800, 600), QRect(0, 0, 800, 600));
    EXPECT_EQ(CustomPPTWidget::pictureRect(picture(300, 400), 800, 600), QRect(175, 0, 450, 600));
    EXPECT_EQ(CustomPPTWidget::pictureRect(dir.path() + "/missing.jpg", 800, 600), QRect(0, 0, 800, 600));
}

TEST(CustomPPTWidget, ThePictureIsDecodedOncePerSizeNotAtEveryPaint)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/0.jpg";
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(QColor(0, 200, 0));
    ASSERT_TRUE(image.save(path, "JPG"));
    CustomPPTWidget widget;
    widget.resize(640, 480);
    widget.setPPTWidgetWH(640, 480);
    widget.setPPTName(path);
    // Each grab() renders the widget anew, so this stands for five paints.
    for (int i = 0; i < 5; ++i)
        widget.grab();
    EXPECT_EQ(widget.slideDecodes(), 1);
    EXPECT_FALSE(widget.slideFailed());
    const QColor middle = widget.grab().toImage().pixel(320, 240);
    // JPEG is lossy, so the colour is checked by bounds instead of an exact value.
    EXPECT_GT(middle.green(), 150);
    EXPECT_LT(middle.red(), 60);

    // A new area size makes the scaled picture stale: the first grab decodes again, the second
    // reuses that result.
    widget.setPPTWidgetWH(320, 240);
    widget.grab();
    widget.grab();
    EXPECT_EQ(widget.slideDecodes(), 2);
    widget.setPPTName(path); // the same page again: its file may have changed
    widget.grab();
    EXPECT_EQ(widget.slideDecodes(), 3);
}

// A page that cannot be shown tells the owner once, after the paint, and costs no decoding at later paints.
TEST(CustomPPTWidget, AHugeTornOrForeignPictureFailsOnceWithoutFreezingThePaint)
{
    QTemporaryDir dir;
    struct Case
    {
        const char* name;
        QByteArray bytes;
    };
    // The bytes are written under a .jpg name in each case, so the extension says nothing about
    // the content. The huge picture has 144 million pixels, far too many to decode during a paint.
    const std::vector<Case> cases = {
        { "huge", hugePng(12000, 12000) },
        { "garbage", QByteArray("<html>not a picture</html>") },
        { "empty", QByteArray() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.path() + "/" + c.name + ".jpg";
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        CustomPPTWidget widget;
        widget.resize(640, 480);
        widget.setPPTWidgetWH(640, 480);
        // The spy is attached before the page is set, so that a signal sent too early would be
        // counted as well.
        QSignalSpy failed(&widget, &CustomPPTWidget::signal_slideLoadFailed);
        widget.setPPTName(path);
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < 10; ++i)
            widget.grab();
        EXPECT_LT(clock.elapsed(), 1000);
        EXPECT_TRUE(widget.slideFailed());
        EXPECT_EQ(widget.slideDecodes(), 0) << "refused by its header";
        EXPECT_EQ(failed.size(), 0) << "never from inside a paint";
        // The notice waits for the event loop, which the grabs did not run. Ten failed paints must
        // still add up to one signal carrying the path.
        QCoreApplication::processEvents();
        ASSERT_EQ(failed.size(), 1);
        EXPECT_EQ(failed.first().at(0).toString(), path);
    }
}

TEST(CustomNoPPTWidget, LoadingAfterAFailureKeepsTheReloadButton)
{
    QWidget parent;
    auto* page = new CustomNoPPTWidget(&parent);
    // The parent is never shown, so isVisible() would be false for each child. isVisibleTo() asks
    // whether the button would show along with its parent.
    EXPECT_FALSE(page->m_reloadButton->isVisibleTo(&parent));
    EXPECT_FALSE(page->m_reloadButton->isEnabled());

    page->setErrorText();
    EXPECT_TRUE(page->m_errorLabel->isVisibleTo(&parent));
    EXPECT_EQ(page->m_errorLabel->text(), QString("课件加载失败"));
    // Going back to loading swaps the labels but leaves the reload button usable, so a reload that
    // hangs can be started again.
    page->setLoadingText();
    EXPECT_TRUE(page->m_loadingLabel->isVisibleTo(&parent));
    EXPECT_FALSE(page->m_errorLabel->isVisibleTo(&parent));
    EXPECT_EQ(page->m_loadingLabel->text(), QString("课件加载中..."));
    EXPECT_EQ(page->m_loadingLabel->alignment(), Qt::AlignCenter);
    EXPECT_TRUE(page->m_reloadButton->isVisibleTo(&parent));
    EXPECT_TRUE(page->m_reloadButton->isEnabled());

    // Despite its name this is a signal, which is why a spy can watch it.
    QSignalSpy reload(page, &CustomNoPPTWidget::slot_ReloadPPTBtn);
    page->m_reloadButton->click();
    EXPECT_EQ(reload.size(), 1);
}

} // namespace
