#include "MainWindowFixture.h"

#include "AlphaLayoutMaskWidget.h"
#include "DialogStartEffects.h"

#include <QHBoxLayout>

#include <QStackedWidget>

class DimmingMasksTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        window->show();
        QCoreApplication::processEvents();
    }

    QRect subViewArea() const
    {
        QWidget* stack = window->subViewStack();
        return QRect(stack->mapTo(window.get(), QPoint(0, 0)), stack->size());
    }

    static void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
};

TEST_F(DimmingMasksTest, DarkMaskStaysUntilEveryHolderIsGone)
{
    AlphaLayoutMaskWidget* mask = window->alphaLayoutMask();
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
    MainWindow::showAlphaLayoutMask(&stranger, false);
    MainWindow::showAlphaLayoutMaskClosedImpl(&stranger);
    settle();
    EXPECT_TRUE(mask->isVisible());

    delete second;
    settle();
    EXPECT_FALSE(mask->isVisible());
}

TEST_F(DimmingMasksTest, ReleasingByArgumentHidesAndNullOrMissingWindowChangeNothing)
{
    QDialog dialog;
    MainWindow::showAlphaLayoutMask(static_cast<QDialog*>(nullptr), true);
    MainWindow::showFadeOutAlphaLayoutMask(static_cast<QDialog*>(nullptr));
    settle();
    EXPECT_FALSE(window->alphaLayoutMask()->isVisible());
    EXPECT_FALSE(window->fadeAlphaLayoutMask()->isVisible());

    MainWindow::showAlphaLayoutMask(&dialog, true);
    settle();
    EXPECT_TRUE(window->alphaLayoutMask()->isVisible());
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

    window->slot_showFadeOutAlphaLayoutMaskClosed(dialog);
    ASSERT_EQ(fade->state(), QAbstractAnimation::Running);
    EXPECT_EQ(fade->duration(), 400);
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
    DialogStartEffects::setDurationScale(0.01);
    auto* effect = new DialogStartEffects(window.get(), row, 2);
    effect->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<DialogStartEffects> alive(effect);
    bool fadingAtFlight = false;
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
