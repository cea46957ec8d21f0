/*
 * Runs a start-effect dialog over a window with five stars and checks its course: a big star
 * grows, flies into one slot of the row, lands, and the dialog closes. The dialog hides the row's
 * stars and shows copies of them, so the real ones must be back after a normal end, an early close
 * or a deletion. The fixture shortens the animations through a static scale, which tests of real
 * durations set back to 1. Time moves on through pumped events or by setting an animation's
 * current time. The last test checks how the star widget paints itself.
 */
#include "DialogStartEffects.h"
#include "RotateWidget.h"
#include "SignalCount.h"
#include "SoundPlayer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QPropertyAnimation>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A window with a row of five stars, as the classroom's title bar holds it.
class StarEffect : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        window->resize(1024, 768);
        // The window owns the row and the row owns the stars, so releasing the window frees them
        // all; the raw pointers kept here own nothing.
        row = new QWidget(window.get());
        row->move(300, 20);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(4, 2, 4, 2);
        layout->setSpacing(6);
        for (int i = 0; i < 5; ++i) {
            auto* star = new QWidget(row);
            star->setFixedSize(40, 50);
            layout->addWidget(star);
            stars << star;
        }
        // Margins, five stars and four gaps: 4 + 200 + 24 + 4 = 232, which leaves the layout
        // neither slack nor a need to squeeze.
        row->setFixedWidth(4 + 5 * 40 + 4 * 6 + 4);
        row->adjustSize();
        // The stars must be laid out before a dialog reads their places, and isVisible() would be
        // false for every star of a window that was not shown.
        window->show();
        QApplication::processEvents();
        DialogStartEffects::setDurationScale(0.01); // grow 20 ms, flight 4 ms, wobble 5 ms
    }
    void TearDown() override
    {
        // Scale and module path are static and outlive the fixture, so a value left behind would
        // reach the next test.
        DialogStartEffects::setDurationScale(1);
        SoundPlayer::setModulePath(QString());
        // The pointer is null once the dialog has deleted itself, and then this does nothing. It
        // runs before the window is destroyed, while the row the dialog works on still exists.
        delete running; // left open by a failed check
    }

    // Pumps events in slices of up to 5 ms until the condition holds or the time is up. The
    // condition is asked once more at the end, so one met in the last slice still counts. A dialog
    // may be deleted during a slice, so a condition that waits for this has to test a QPointer.
    static bool waitFor(const std::function<bool()>& done, int ms = 3000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < ms)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        return done();
    }

    int visibleStars() const
    {
        int n = 0;
        for (QWidget* star : stars)
            n += star->isVisible() ? 1 : 0;
        return n;
    }

    std::unique_ptr<QWidget> window;
    QPointer<DialogStartEffects> running;
    QWidget* row = nullptr;
    QList<QWidget*> stars;
};

} // namespace

TEST_F(StarEffect, GrowPhaseTargetsTheCentreAndKeepsItsTimeWhenResized)
{
    DialogStartEffects::setDurationScale(1);
    DialogStartEffects dialog(nullptr, row, 0);
    dialog.resize(1024, 768);
    dialog.show();
    QApplication::processEvents();
    QPropertyAnimation* grow = dialog.growAnimation();
    EXPECT_EQ(dialog.stage(), DialogStartEffects::StageGrowing);
    EXPECT_EQ(grow->duration(), 2000);
    // QRect::center() puts the middle of 1024 x 768 at (511, 383). The 10 pixel start is therefore
    // at 511 - 5 = 506 and 383 - 5 = 378, the 256 pixel end at 511 - 128 = 383 and 383 - 128 =
    // 255.
    EXPECT_EQ(grow->startValue().toRect(), QRect(506, 378, 10, 10));
    EXPECT_EQ(grow->endValue().toRect(), QRect(383, 255, 256, 256));
    EXPECT_EQ(grow->easingCurve().type(), QEasingCurve::InBounce);

    // A resize has to replace the rectangles without restarting the clock; a restart would show a
    // time near 0. The upper bound of 1000 leaves 300 ms for the real time spent on the resize and
    // its events.
    grow->setCurrentTime(700);
    dialog.resize(1000, 900);
    QApplication::processEvents();
    EXPECT_EQ(grow->state(), QAbstractAnimation::Running);
    EXPECT_GE(grow->currentTime(), 700);
    EXPECT_LT(grow->currentTime(), 1000);
    EXPECT_EQ(grow->endValue().toRect(), QRect(499 - 125, 449 - 125, 250, 250));
    EXPECT_EQ(grow->startValue().toRect(), QRect(494, 444, 10, 10));
    // The container stays at the row's position whatever size the dialog takes. Its 10 extra
    // pixels match the strip that RotateWidget leaves empty under its picture.
    EXPECT_EQ(dialog.container()->geometry(), QRect(300, 20, row->width(), row->height() + 10));
}

TEST_F(StarEffect, FirstStarFliesIntoTheFirstSlotAndClosesOnLanding)
{
    auto* dialog = new DialogStartEffects(nullptr, row, 0);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    Count finishedSignals(dialog, &DialogStartEffects::signal_animationFinished);
    Count closed(dialog, &QDialog::finished);
    Count flights(dialog, &DialogStartEffects::signal_startMoveAnimation);
    // A reference to the fixture's pointer, so the dialog is watched here and still cleaned up by
    // TearDown() when an ASSERT leaves the test early.
    QPointer<DialogStartEffects>& alive = running;
    alive = dialog;
    dialog->resize(1024, 768);
    dialog->show();
    EXPECT_EQ(visibleStars(), 0);
    EXPECT_TRUE(dialog->soundFile().endsWith("/effects/star1/sound.mp3"));
    ASSERT_FALSE(dialog->greyStar().isNull());
    // Pixmaps that share their data have equal cache keys, so the keys tell grey from light
    // without comparing pixels.
    ASSERT_NE(dialog->greyStar().cacheKey(), dialog->lightStar().cacheKey());
    ASSERT_EQ(dialog->copiedStars().size(), 5);
    for (RotateWidget* copy : dialog->copiedStars())
        EXPECT_EQ(copy->image().cacheKey(), dialog->greyStar().cacheKey());
    EXPECT_EQ(dialog->targetStar(), dialog->copiedStars().first());

    // Resizes in both phases rebuild them; their ends are still handled once.
    ASSERT_TRUE(waitFor([&] { return dialog->growAnimation()->currentTime() > 5; }));
    dialog->resize(1000, 760);
    ASSERT_TRUE(waitFor([&] { return dialog->stage() == DialogStartEffects::StageFlying; }));
    const QRect slot = DialogStartEffects::_geometryFromAttachWidget(dialog->targetStar());
    // The flight ends 10 pixels short of the slot's height, because the big star has to match the
    // picture in the copy and not the empty strip below it.
    EXPECT_EQ(dialog->moveAnimation()->endValue().toRect(), QRect(slot.topLeft(), slot.size() - QSize(0, 10)));
    EXPECT_EQ(dialog->moveAnimation()->startValue().toRect(), QRect(374, 254, 250, 250)); // 1000 x 760: side 250
    dialog->resize(1010, 760);
    ASSERT_TRUE(waitFor([&] { return !alive; }));
    EXPECT_EQ(finishedSignals.count(), 1);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(flights.count(), 1);
    EXPECT_EQ(visibleStars(), 5);
}

TEST_F(StarEffect, TheSoundPlaysThroughTheModuleAndAMissingModuleStopsNothing)
{
    // The round with the module has to come first, since the wrong path set in the second round
    // stays in force until TearDown().
    for (const bool withModule : { true, false }) {
        if (!withModule)
            SoundPlayer::setModulePath(QDir::tempPath() + "/no-such-sound-module.so");
        auto* dialog = new DialogStartEffects(nullptr, row, 1);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        running = dialog;
        ASSERT_NE(dialog->player(), nullptr);
        EXPECT_EQ(dialog->player()->hasModule(), withModule);
        dialog->resize(1024, 768);
        dialog->show();
        ASSERT_TRUE(waitFor([&] { return !running; })) << withModule;
        EXPECT_EQ(visibleStars(), 5);
    }
}

TEST_F(StarEffect, FlightPathAndBrightening)
{
    DialogStartEffects::setDurationScale(1);
    DialogStartEffects dialog(nullptr, row, 2);
    dialog.resize(1024, 768);
    dialog.show();
    QApplication::processEvents();
    dialog.growAnimation()->setCurrentTime(2000); // ends the grow phase
    ASSERT_TRUE(waitFor([&] { return dialog.stage() == DialogStartEffects::StageFlying; }));
    QPropertyAnimation* move = dialog.moveAnimation();
    EXPECT_EQ(move->duration(), 400);
    const auto keys = move->keyValues();
    // The tenth key lies a hair below 1. At exactly 1 it would share its step with the end value,
    // one would replace the other, and 11 entries would remain.
    ASSERT_EQ(keys.size(), 12); // start, ten keys, end
    EXPECT_DOUBLE_EQ(keys.first().first, 0.0);
    EXPECT_NEAR(keys[10].first, 1.0, 1e-9);
    EXPECT_LT(keys[10].first, 1.0);
    const QRect start = keys.first().second.toRect();
    // For a slot 40 wide, the middle key checked below is 256 - 216 * 0.5 = 148 wide.
    const QRect end = keys.last().second.toRect();
    EXPECT_EQ(start, QRect(383, 255, 256, 256));
    // Sizes shrink linearly: at t = 0.5 half way.
    EXPECT_EQ(keys[5].second.toRect().width(), start.width() - qRound((start.width() - end.width()) * 0.5));
    // The curve bows out to the left of the straight line before it lands.
    EXPECT_LT(keys[3].second.toRect().x(), qMin(start.x(), end.x()));

    for (RotateWidget* star : dialog.copiedStars())
        EXPECT_EQ(star->recurvetionOpacity(), 0.0);
    // No events run between these jumps and the checks, so the timer cannot add steps of its own
    // and the opacity reached is predictable.
    move->setCurrentTime(100);
    move->setCurrentTime(200);
    for (RotateWidget* star : dialog.copiedStars())
        EXPECT_NEAR(star->recurvetionOpacity(), 0.1, 1e-9);
    // With index 2 the two stars before the target are lit already, while the target itself stays
    // grey during the flight.
    EXPECT_EQ(dialog.copiedStars()[0]->image().cacheKey(), dialog.lightStar().cacheKey());
    EXPECT_EQ(dialog.copiedStars()[1]->image().cacheKey(), dialog.lightStar().cacheKey());
    EXPECT_EQ(dialog.copiedStars()[2]->image().cacheKey(), dialog.greyStar().cacheKey());
}

// The scaled wobble lasts only about 5 ms, so the checks between landing and closing pump no
// events; otherwise the dialog and its copies could be gone while they are read.
TEST_F(StarEffect, FifthStarLightsAllAndClosesWhenTheLastWobbleEnds)
{
    auto* dialog = new DialogStartEffects(nullptr, row, 4);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    Count finishedSignals(dialog, &DialogStartEffects::signal_animationFinished);
    QPointer<DialogStartEffects>& alive = running;
    alive = dialog;
    dialog->resize(1024, 768);
    dialog->show();
    EXPECT_TRUE(dialog->soundFile().endsWith("/effects/star2/sound.mp3"));
    EXPECT_TRUE(dialog->soundFile().startsWith(GetEffectFileDir()));
    EXPECT_EQ(dialog->targetStar(), dialog->copiedStars().last());
    const QList<RotateWidget*> copies = dialog->copiedStars();

    ASSERT_TRUE(waitFor([&] { return dialog->stage() == DialogStartEffects::StageFlying; }));
    ASSERT_TRUE(waitFor([&] { return dialog->stage() == DialogStartEffects::StageIdle; }));
    // Landed: still open while the stars wobble.
    ASSERT_TRUE(alive);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->bigStar()->isVisible());
    QList<QPointer<QPropertyAnimation>> wobbles;
    for (RotateWidget* star : copies) {
        EXPECT_EQ(star->image().cacheKey(), dialog->lightStar().cacheKey());
        // The wobble is a child of the star it turns, which lets the test find it without an
        // accessor.
        auto* wobble = star->findChild<QPropertyAnimation*>();
        ASSERT_NE(wobble, nullptr);
        EXPECT_EQ(wobble->propertyName(), "rotationZ");
        EXPECT_EQ(wobble->keyValueAt(0.4).toInt(), -20);
        EXPECT_EQ(wobble->keyValueAt(0.8).toInt(), 10);
        EXPECT_EQ(wobble->easingCurve().type(), QEasingCurve::OutElastic);
        wobbles << wobble;
    }
    EXPECT_EQ(finishedSignals.count(), 0);
    ASSERT_TRUE(waitFor([&] { return !alive; }));
    EXPECT_EQ(finishedSignals.count(), 1);
    EXPECT_EQ(visibleStars(), 5);
}

TEST_F(StarEffect, RowStarsReturnAfterAnEarlyCloseOrDeletion)
{
    // At full length the grow phase cannot end first, so the stars come back through close() or
    // the destructor and not through a normal end.
    DialogStartEffects::setDurationScale(1);
    {
        DialogStartEffects dialog(nullptr, row, 1);
        dialog.show();
        EXPECT_EQ(visibleStars(), 0);
        dialog.close();
        EXPECT_EQ(visibleStars(), 5);
    }
    {
        auto dialog = std::make_unique<DialogStartEffects>(nullptr, row, 1);
        dialog->show();
        EXPECT_EQ(visibleStars(), 0);
        dialog.reset();
        EXPECT_EQ(visibleStars(), 5);
    }
    // Without a row nothing is copied and nothing breaks.
    DialogStartEffects lonely(nullptr, nullptr, 0);
    EXPECT_TRUE(lonely.copiedStars().isEmpty());
    EXPECT_EQ(lonely.targetStar(), nullptr);
    EXPECT_EQ(DialogStartEffects::_geometryFromAttachWidget(nullptr), QRect());
}

// Opacity goes from one half at level 0 to full at level 1, so level 0.5 gives 0.75 * 255, about
// 191. The tolerance of 2 absorbs rounding.
TEST(RotateWidget, FadesFromHalfToFullOpacity)
{
    QPixmap white(20, 30);
    white.fill(Qt::white);
    RotateWidget star;
    star.resize(20, 40);
    star.setImage(white);
    const struct
    {
        double level;
        int alpha;
    } cases[] = { { 0.0, 128 }, { 0.5, 191 }, { 1.0, 255 } };
    for (const auto& c : cases) {
        star.setRecurvetionOpacity(c.level);
        QImage grab(star.size(), QImage::Format_ARGB32);
        // A transparent image, rendered without the window background flag, receives just the
        // star's own painting, so its alpha can be read directly.
        grab.fill(Qt::transparent);
        star.render(&grab, QPoint(), QRegion(), QWidget::DrawChildren);
        EXPECT_NEAR(qAlpha(grab.pixel(10, 15)), c.alpha, 2) << c.level;
        EXPECT_EQ(qAlpha(grab.pixel(10, 35)), 0); // the lowest 10 pixels stay empty
    }
}
