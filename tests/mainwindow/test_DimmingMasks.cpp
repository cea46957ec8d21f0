/*
 * Drives the main window's two dimming masks, the dark one and the fading one, and checks who
 * holds them, where they lie and how they are painted. Dialogs take a mask through static calls on
 * MainWindow and give it back by a call or by being destroyed. Changes to the dark mask are
 * posted, so settle() runs between such a call and the look at its result, while the fading mask
 * answers at once. The fade is stepped with setCurrentTime() rather than waited for. The last test
 * compares pixels read from the screen with colours computed by dimmed().
 */
#include "MainWindowFixture.h"

#include "AlphaLayoutMaskWidget.h"
#include "DialogStartEffects.h"

#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QStackedWidget>

#include <cstdlib>

namespace {

// Fills itself with one colour and counts its paints; opaque, it paints all of its rectangle itself (as a video).
class ColourWidget : public QWidget
{
public:
    ColourWidget(QWidget* parent, const QColor& colour, bool opaque)
        : QWidget(parent)
        , colour(colour)
    {
        // With the attribute set, Qt takes the widget to cover its whole rectangle and need not
        // paint the parent beneath it first. Without it, every new video frame would repaint the
        // page too and spoil the page's paint count.
        setAttribute(Qt::WA_OpaquePaintEvent, opaque);
    }
    QColor colour;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        ++paints;
        QPainter(this).fillRect(rect(), colour);
    }
};

// colour under the fading mask's #80000000 at an opacity.
QColor dimmed(const QColor& colour, double opacity)
{
    // Blends with QPainter itself, so the rounding stays close to what the real mask gives. The
    // mask's alpha of 128/255 is multiplied by the opacity: a channel of 200 becomes about 100 at
    // opacity 1 and about 150 at 0.5.
    QImage pixel(1, 1, QImage::Format_ARGB32_Premultiplied);
    pixel.fill(colour);
    QPainter painter(&pixel);
    painter.setOpacity(opacity);
    painter.fillRect(pixel.rect(), QColor(QStringLiteral("#80000000")));
    painter.end();
    return pixel.pixelColor(0, 0);
}

// Allows each channel to be off by one, since the blend on the screen may round differently from
// dimmed(). Alpha is not compared.
bool near(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) <= 1 && std::abs(a.green() - b.green()) <= 1
        && std::abs(a.blue() - b.blue()) <= 1;
}

} // namespace

class DimmingMasksTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        // The window has to be shown first: a mask inside a hidden window would report isVisible()
        // as false even while it is held.
        MainWindowFixture::SetUp();
        window->show();
        QCoreApplication::processEvents();
    }

    QRect subViewArea() const
    {
        // The stack's origin is mapped into window coordinates, because the masks' geometry is
        // compared in those and the stack may sit deeper in the widget tree.
        QWidget* stack = window->subViewStack();
        return QRect(stack->mapTo(window.get(), QPoint(0, 0)), stack->size());
    }

    static void settle()
    {
        // The second round takes up whatever the handlers of the first one queued, such as
        // repaints after a posted show.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
};

TEST_F(DimmingMasksTest, DarkMaskStaysUntilEveryHolderIsGone)
{
    AlphaLayoutMaskWidget* mask = window->alphaLayoutMask();
    // Both dialogs live on the heap so that the test can delete them midway: destruction alone
    // must release a hold.
    auto* first = new QDialog(window.get());
    auto* second = new QDialog(window.get());
    MainWindow::showAlphaLayoutMask(first, true);
    EXPECT_FALSE(mask->isVisible()); // the change is posted
    settle();
    ASSERT_TRUE(mask->isVisible());
    EXPECT_EQ(mask->backgroundColor(), QColor("#B3000000"));
    EXPECT_EQ(mask->geometry(), subViewArea());

    // The core library's dialogs reach the window by name with a QWidget*.
    ASSERT_TRUE(
        QMetaObject::invokeMethod(window.get(), "showAlphaLayoutMask", Q_ARG(QWidget*, second), Q_ARG(bool, true)));
    MainWindow::showAlphaLayoutMask(second, true); // held once, however often shown
    settle();

    delete first;
    settle();
    EXPECT_TRUE(mask->isVisible());

    // A dialog that never held the mask releases nothing.
    QDialog stranger;
    // Tries both ways of releasing, by argument and by the closed handler, while second still
    // holds the mask.
    MainWindow::showAlphaLayoutMask(&stranger, false);
    MainWindow::showAlphaLayoutMaskClosedImpl(&stranger);
    settle();
    EXPECT_TRUE(mask->isVisible());

    // second was shown twice but is deleted once. The mask would stay up here if holds were
    // counted per call instead of per dialog.
    delete second;
    settle();
    EXPECT_FALSE(mask->isVisible());
}

TEST_F(DimmingMasksTest, ReleasingByArgumentHidesAndNullOrMissingWindowChangeNothing)
{
    QDialog dialog;
    // A null dialog must not become a holder, as nothing could ever release it again. The check
    // waits for settle(), since a posted change would not show before.
    MainWindow::showAlphaLayoutMask(static_cast<QDialog*>(nullptr), true);
    MainWindow::showFadeOutAlphaLayoutMask(static_cast<QDialog*>(nullptr));
    settle();
    EXPECT_FALSE(window->alphaLayoutMask()->isVisible());
    EXPECT_FALSE(window->fadeAlphaLayoutMask()->isVisible());

    MainWindow::showAlphaLayoutMask(&dialog, true);
    settle();
    EXPECT_TRUE(window->alphaLayoutMask()->isVisible());
    // The dialog is still alive here, so it is the false argument that releases the mask and not
    // the destruction.
    MainWindow::showAlphaLayoutMask(&dialog, false);
    settle();
    EXPECT_FALSE(window->alphaLayoutMask()->isVisible());
}

TEST_F(DimmingMasksTest, FadingMaskFadesFor400msAndAHoldDuringTheFadeShowsItFully)
{
    AlphaLayoutMaskWidget* mask = window->fadeAlphaLayoutMask();
    QPropertyAnimation* fade = window->fadeAnimation();
    auto* dialog = new QDialog(window.get());
    MainWindow::showFadeOutAlphaLayoutMask(dialog); // at once on the GUI thread
    ASSERT_TRUE(mask->isVisible());
    EXPECT_EQ(mask->opacity(), 1.0);
    EXPECT_EQ(mask->backgroundColor(), QColor("#80000000"));

    // Releasing the last holder starts the fade instead of hiding the mask.
    window->slot_showFadeOutAlphaLayoutMaskClosed(dialog);
    ASSERT_EQ(fade->state(), QAbstractAnimation::Running);
    EXPECT_EQ(fade->duration(), 400);
    // Jumps to the middle of the fade: 1 - 200/400 gives an opacity of 0.5.
    fade->setCurrentTime(200);
    EXPECT_NEAR(mask->opacity(), 0.5, 0.01);

    // A new hold stops the fade and brings the mask back at full opacity.
    MainWindow::showFadeOutAlphaLayoutMask(dialog);
    EXPECT_EQ(fade->state(), QAbstractAnimation::Stopped);
    EXPECT_TRUE(mask->isVisible());
    EXPECT_EQ(mask->opacity(), 1.0);

    // The holder goes: the fade runs to its end and hides the mask.
    delete dialog;
    ASSERT_EQ(fade->state(), QAbstractAnimation::Running);
    // Reaching the duration stops the animation within this call, so the mask is already hidden
    // without any event processing.
    fade->setCurrentTime(400);
    EXPECT_EQ(fade->state(), QAbstractAnimation::Stopped);
    EXPECT_FALSE(mask->isVisible());
}

TEST_F(DimmingMasksTest, MasksFollowTheSubViewAreaWhenTheWindowResizes)
{
    QDialog dialog;
    MainWindow::showAlphaLayoutMask(&dialog, true);
    settle();
    window->resize(900, 640);
    settle();
    // Both masks must follow the resize, also the fading one, which nobody holds in this test.
    EXPECT_EQ(window->alphaLayoutMask()->geometry(), subViewArea());
    EXPECT_EQ(window->fadeAlphaLayoutMask()->geometry(), subViewArea());
    MainWindow::showAlphaLayoutMask(&dialog, false);
    settle();
}

TEST_F(DimmingMasksTest, StarEffectBringsTheFadingMaskAndReleasesItWhenTheStarFlies)
{
    AlphaLayoutMaskWidget* mask = window->fadeAlphaLayoutMask();
    QPropertyAnimation* fade = window->fadeAnimation();
    auto* row = new QWidget(window.get());
    auto* layout = new QHBoxLayout(row);
    for (int i = 0; i < 5; ++i)
        layout->addWidget(new QWidget(row));
    // The scale is static and outlives the effect, so it is set back to 1 below; otherwise later
    // effects in the same process would run at a hundredth of their length too.
    DialogStartEffects::setDurationScale(0.01);
    auto* effect = new DialogStartEffects(window.get(), row, 2);
    effect->setAttribute(Qt::WA_DeleteOnClose);
    // The effect deletes itself on close, and the QPointer turning null is how the test learns
    // that it has ended.
    QPointer<DialogStartEffects> alive(effect);
    bool fadingAtFlight = false;
    // The state is taken at the moment the star takes off. Looked at after the effect has gone, it
    // would not tell when the fade began.
    QObject::connect(effect, &DialogStartEffects::signal_startMoveAnimation, window.get(),
        [&] { fadingAtFlight = fade->state() == QAbstractAnimation::Running; });
    EXPECT_EQ(effect->geometry(), window->geometry()); // over the whole main window
    EXPECT_FALSE(mask->isVisible());
    effect->show();
    EXPECT_TRUE(mask->isVisible());
    EXPECT_EQ(fade->state(), QAbstractAnimation::Stopped);
    EXPECT_TRUE(waitUntil([&] { return !alive; }, 3000));
    DialogStartEffects::setDurationScale(1);
    EXPECT_TRUE(fadingAtFlight);
    fade->setCurrentTime(400);
    EXPECT_FALSE(mask->isVisible());
}

TEST_F(DimmingMasksTest, FadeStepsRepaintOnlyTheMaskWhileAVideoAndShownWidgetsUnderItStayLive)
{
    // A page in the sub-view area: a still widget, a live opaque one (a video) and one shown during the fade.
    auto* page = new ColourWidget(window->subViewStack(), QColor(40, 120, 200), false);
    auto* still = new ColourWidget(page, QColor(250, 200, 60), false);
    auto* video = new ColourWidget(page, QColor(20, 200, 90), true);
    auto* star = new ColourWidget(page, QColor(230, 30, 30), false);
    still->setGeometry(20, 20, 200, 120);
    video->setGeometry(260, 20, 160, 120);
    star->setGeometry(20, 180, 60, 60);
    star->hide();
    window->subViewStack()->addWidget(page);
    window->subViewStack()->setCurrentWidget(page);
    settle();

    AlphaLayoutMaskWidget* mask = window->fadeAlphaLayoutMask();
    QPropertyAnimation* fade = window->fadeAnimation();
    auto* dialog = new QDialog(window.get());
    MainWindow::showFadeOutAlphaLayoutMask(dialog);
    settle();
    delete dialog;
    ASSERT_EQ(fade->state(), QAbstractAnimation::Running);
    // Paused, the fade moves only through setCurrentTime(). Left running, it would go on between a
    // step and the reading of the pixels, and the expected opacity would no longer match.
    fade->pause();

    // Reads one pixel of the window as it stands on the screen, mask included, 10 pixels into the
    // widget. For the page that point lies clear of its children, the nearest of which starts at
    // (20, 20).
    const auto screenAt = [this](const QWidget* widget) {
        const QPoint at = widget->mapTo(window.get(), QPoint(10, 10));
        return window->screen()->grabWindow(window->winId(), at.x(), at.y(), 1, 1).toImage().pixelColor(0, 0);
    };
    // Counting starts here, so the paints from building and showing the page are left out.
    const int pagePaints = page->paints;
    const int stillPaints = still->paints;
    const int videoPaints = video->paints;
    // Seven steps, from 50 to 350; the end at 400 is checked separately, because the mask hides
    // there.
    for (int t = 50; t < 400; t += 50) {
        fade->setCurrentTime(t);
        // The green value grows by 12 or 13 with each step, from 102 at t = 50 to 177 at t = 350.
        // Even dimmed, that is more than near() lets pass, so a stale frame under the mask would
        // be noticed.
        video->colour = QColor(20, 200, 90 + t / 4); // a new frame
        video->update();
        // A widget that first appears in the middle of the fade must come up dimmed like the rest,
        // not bright above the mask.
        if (t == 200)
            star->show();
        settle();
        // The opacity falls evenly over the 400 ms, for example to 0.75 at t = 100.
        const double opacity = 1.0 - t / 400.0;
        EXPECT_NEAR(mask->opacity(), opacity, 0.01);
        EXPECT_TRUE(near(screenAt(still), dimmed(still->colour, opacity))) << t;
        EXPECT_TRUE(near(screenAt(page), dimmed(page->colour, opacity))) << t;
        EXPECT_TRUE(near(screenAt(video), dimmed(video->colour, opacity))) << t;
        if (t >= 200) {
            EXPECT_TRUE(near(screenAt(star), dimmed(star->colour, opacity))) << t;
        }
    }
    // The still picture was taken at the release and again when the star was shown: two paints, not seven.
    EXPECT_LE(still->paints - stillPaints, 2);
    EXPECT_LE(page->paints - pagePaints, 2);
    // Each of the seven steps asks for one new frame and settles, so the video must have painted
    // at least that often.
    EXPECT_GE(video->paints - videoPaints, 7);

    // Setting the end time finishes the paused fade as well. With the mask gone, the colours must
    // be back undimmed.
    fade->setCurrentTime(400);
    settle();
    EXPECT_FALSE(mask->isVisible());
    EXPECT_TRUE(near(screenAt(still), still->colour));
    EXPECT_TRUE(near(screenAt(video), video->colour));
    EXPECT_TRUE(near(screenAt(star), star->colour));
}
