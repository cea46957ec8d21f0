#include "ClassRoomFixture.h"
#include "DialogStartEffects.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>

// A star from the class plays the real effect over the screen's star row, which shows the new star once it ends.
TEST_F(ClassRoomFixture, StarEventPlaysTheEffectAndTheRowShowsTheLitStarAfterIt)
{
    DialogStartEffects::setDurationScale(0.01);
    room->show();
    QApplication::processEvents();
    auto* added = new StarEvent;
    added->added = true;
    QCoreApplication::postEvent(room.get(), added);
    signallingtest::deliverPosted();
    QPointer<DialogStartEffects> effect = room->starEffects();
    ASSERT_FALSE(effect.isNull());
    EXPECT_EQ(effect->starIndex(), 0);
    EXPECT_EQ(effect->copiedStars().size(), 5);
    EXPECT_TRUE(form()->star1->isHidden()); // the row's own stars give way to the copy
    QElapsedTimer clock;
    clock.start();
    while (effect && clock.elapsed() < 3000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    DialogStartEffects::setDurationScale(1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(effect.isNull());
    EXPECT_EQ(room->starEffects(), nullptr);
    const QWidget* stars[] = { form()->star1, form()->star2, form()->star3, form()->star4, form()->star5 };
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(stars[i]->isHidden()) << i;
        EXPECT_EQ(stars[i]->styleSheet().contains("star_light.png"), i == 0) << i;
    }
}

// A second star while the first effect still plays: the first one's end leaves the row hidden under the second;
// the row comes back, with both stars lit, when the second ends.
TEST_F(ClassRoomFixture, ASecondStarDuringTheEffectKeepsTheRowHiddenUntilTheLastEffectEnds)
{
    DialogStartEffects::setDurationScale(0.1);
    room->show();
    QApplication::processEvents();
    const auto award = [this] {
        auto* added = new StarEvent;
        added->added = true;
        QCoreApplication::postEvent(room.get(), added);
        signallingtest::deliverPosted();
    };
    award();
    QPointer<DialogStartEffects> first = room->starEffects();
    ASSERT_FALSE(first.isNull());
    award();
    QPointer<DialogStartEffects> second = room->starEffects();
    ASSERT_FALSE(second.isNull());
    ASSERT_NE(first, second);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull()); // the first effect has ended and is gone
    const QWidget* stars[] = { form()->star1, form()->star2, form()->star3, form()->star4, form()->star5 };
    for (const QWidget* star : stars)
        EXPECT_TRUE(star->isHidden());

    QElapsedTimer clock;
    clock.start();
    bool rowShownEarly = false;
    while (second && clock.elapsed() < 5000) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        rowShownEarly = rowShownEarly
            || (second && second->stage() != DialogStartEffects::StageIdle && second->isVisible()
                && !form()->star2->isHidden());
    }
    DialogStartEffects::setDurationScale(1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(rowShownEarly);
    ASSERT_TRUE(second.isNull());
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(stars[i]->isHidden()) << i;
        EXPECT_EQ(stars[i]->styleSheet().contains("star_light.png"), i < 2) << i;
    }
}
