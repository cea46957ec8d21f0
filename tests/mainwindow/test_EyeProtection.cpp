/*
 * Checks the main window's eye protection: the tint over the screen, the on and off tips, the two
 * offer dialogs and the guide of the first start. What a start does depends on three saved keys,
 * firstUseApp, DefaultEyeProtectionOpen and DefaultEyeProtectionClose, so restart() writes them
 * and then builds a new window over them. From there the tests click the eye protection button,
 * which opens one dialog or the other depending on whether the tint shows, and follow the choice
 * to the tint, the tips and the saved keys. The remaining tests look at the dialogs alone or at
 * where the tips and the guide are placed.
 */
#include "MainWindowFixture.h"

#include "CLocalConfig.h"
#include "CustomPopWindowBtn.h"
#include "DialogBeginnerGuide.h"
#include "DialogCloseEyeProtection.h"
#include "DialogEyeProtection.h"
#include "DialogEyeProtectionClose.h"
#include "DialogEyeProtectionOpen.h"
#include "EyeProtectionBackground.h"
#include "SignalCount.h"
#include "Ui_MainWindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QScreen>

#include <cstdlib>

class EyeProtectionTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // Clears the mark of the first start, which making a main window may already have set to
        // 1.
        config()->saveKeyValue("firstUseApp", QString());
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        CLocalConfig::PureInstance();
    }
    static CLocalConfig* config() { return CLocalConfig::ShareInstance(); }

    // A new main window over the settings as they are now.
    void restart(const QString& firstUse, const QString& open, const QString& close)
    {
        // The old window's browsers have to be closed before it is destroyed. For views whose
        // browser is already closed, the closing callback is made by hand, so that the window can
        // count them; the wait is for the others.
        window->CloseAllCefView();
        for (CefView* view : window->cefViews())
            if (view->IsBrowserClosed())
                window->OnBrowserOnBeforeClose(view);
        waitUntil([this] { return window->isAllBrowserClosed(); }, 5000);
        window.reset();
        // Objects handed to deleteLater() by the old window wait for an event loop. They are
        // deleted here, before the new window exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Written after the old window is gone and before the new one is made, so these are the
        // values the new window starts with.
        config()->saveKeyValue("firstUseApp", firstUse);
        config()->saveKeyValue("DefaultEyeProtectionOpen", open);
        config()->saveKeyValue("DefaultEyeProtectionClose", close);
        window = std::make_unique<MainWindow>();
        // Each new window needs its own quitter; this one only counts its calls in loopEnds.
        window->setLoopQuitter([this] { ++loopEnds; });
    }
    // The background may not exist at all, or exist and be hidden; both count as not tinted.
    bool tinted() const { return window->eyeProtectionBackground() && window->eyeProtectionBackground()->isVisible(); }
};

TEST_F(EyeProtectionTest, StartTintsOnlyWhenRememberedOnAndNotSwitchedOff)
{
    // Open and close are the saved texts, and close wins: with both at 1 the start stays untinted.
    // With both empty, nothing was ever chosen and there is no tint either.
    const struct
    {
        const char* open;
        const char* close;
        bool tint;
    } cases[] = { { "1", "", true }, { "1", "1", false }, { "", "", false } };
    for (const auto& c : cases) {
        restart("1", c.open, c.close);
        EXPECT_EQ(tinted(), c.tint) << c.open << "/" << c.close;
        EXPECT_EQ(window->beginnerGuide(), nullptr);
        if (c.tint) {
            // The tint covers the whole primary screen, not just the window.
            EXPECT_EQ(window->eyeProtectionBackground()->geometry(), QGuiApplication::primaryScreen()->geometry());
            EXPECT_TRUE(window->eyeProtectionOpenTips()->isVisible());
            ASSERT_NE(window->eyeProtectionOpenTips()->countdownTimer(), nullptr);
            EXPECT_EQ(window->eyeProtectionOpenTips()->countdownTimer()->interval(), 1000);
            // Five ticks of 1000 ms keep the tip up for about five seconds.
            EXPECT_EQ(window->eyeProtectionOpenTips()->remainingTicks(), 5);
            // The tint lies above everything, so clicks have to pass through it to the windows
            // below.
            EXPECT_TRUE(window->eyeProtectionBackground()->testAttribute(Qt::WA_TransparentForMouseEvents));
        }
    }
    EXPECT_FALSE(window->form()->btnEyeProtection->isVisible());
}

TEST_F(EyeProtectionTest, FirstStartCreatesTheGuideAndRemembersTheStartWithoutTint)
{
    // The tint is remembered as on here, yet a first start must not show it.
    restart("", "1", "");
    ASSERT_NE(window->beginnerGuide(), nullptr);
    EXPECT_TRUE(window->beginnerGuideDue());
    // The start is recorded as soon as the window is made, not when the guide is put away.
    EXPECT_EQ(config()->loadKeyValue("firstUseApp"), "1");
    EXPECT_FALSE(tinted());
    EXPECT_EQ(window->beginnerGuide()->size(), QSize(240, 117));

    // The guide shows with the window, below the caption at the right, goes with a minimised window and
    // comes back with it.
    EXPECT_FALSE(window->beginnerGuide()->isVisible());
    window->show();
    QApplication::processEvents();
    DialogBeginnerGuide* guide = window->beginnerGuide();
    EXPECT_TRUE(guide->isVisible()) << "the first start shows the guide";
    const QRect g = window->geometry();
    // QRect::right() is the last pixel inside, hence the + 1. For a window at x = 100 and 1000
    // wide, right is 1099 and the guide starts at 852; its own last pixel is 1091, which leaves 8
    // pixels to the window's edge.
    EXPECT_EQ(guide->pos(), QPoint(g.right() - 8 - 240 + 1, g.top() + window->form()->caption->height()));
    window->showMinimized();
    QApplication::processEvents();
    EXPECT_FALSE(guide->isVisible());
    window->showNormal();
    QApplication::processEvents();
    EXPECT_TRUE(guide->isVisible());

    // With no tint showing, the same click also opens the offer to switch it on.
    window->form()->btnEyeProtection->click();
    EXPECT_FALSE(window->beginnerGuideDue()) << "the button closes the guide";
    EXPECT_FALSE(guide->isVisible());
    ASSERT_NE(window->dialogEyeProtection(), nullptr);
    EXPECT_TRUE(window->dialogEyeProtection()->isVisible());
    window->dialogEyeProtection()->close();

    restart("1", "", "");
    EXPECT_EQ(window->beginnerGuide(), nullptr) << "the next start has no guide";
}

TEST_F(EyeProtectionTest, ClickOnTheGuidePutsItAway)
{
    restart("", "", "");
    window->show();
    QApplication::processEvents();
    DialogBeginnerGuide* guide = window->beginnerGuide();
    ASSERT_TRUE(guide && guide->isVisible());
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(100, 50), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(guide, &press);
    EXPECT_FALSE(guide->isVisible());
    EXPECT_FALSE(window->beginnerGuideDue());
    // Minimising and restoring brings back a guide that is still due, so this shows that the click
    // has ended it for good.
    window->showMinimized();
    window->showNormal();
    QApplication::processEvents();
    EXPECT_FALSE(guide->isVisible()) << "no longer due";
}

TEST_F(EyeProtectionTest, SwitchingOffThenTryingAgainReusesTheTintAndKeepsTheSwitchOff)
{
    restart("1", "1", "");
    EyeProtectionBackground* tint = window->eyeProtectionBackground();
    ASSERT_TRUE(tinted());

    // While the tint shows, the button opens the dialog for switching off.
    window->form()->btnEyeProtection->click();
    ASSERT_NE(window->dialogCloseEyeProtection(), nullptr);
    window->dialogCloseEyeProtection()->bottomCloseButton()->click();
    // The closed dialog goes by deferred deletion. Without this call its pointer would not be null
    // yet at the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window->dialogCloseEyeProtection(), nullptr);
    EXPECT_FALSE(tinted());
    EXPECT_EQ(window->eyeProtectionBackground(), tint) << "kept hidden";
    EXPECT_TRUE(window->eyeProtectionClosedByUser());
    // The choice is saved at once, so the next start stays untinted although
    // DefaultEyeProtectionOpen is still 1.
    EXPECT_EQ(config()->loadKeyValue("DefaultEyeProtectionClose"), "1");
    EXPECT_TRUE(window->eyeProtectionCloseTips()->isVisible());
    EXPECT_FALSE(window->eyeProtectionOpenTips()->isVisible());

    window->form()->btnEyeProtection->click();
    ASSERT_NE(window->dialogEyeProtection(), nullptr);
    // The left button only tries the tint: it shows now, but the saved keys are left alone.
    window->dialogEyeProtection()->leftButton()->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window->dialogEyeProtection(), nullptr);
    EXPECT_TRUE(tinted());
    EXPECT_EQ(window->eyeProtectionBackground(), tint);
    EXPECT_EQ(config()->loadKeyValue("DefaultEyeProtectionClose"), "1") << "trying leaves the remembered choice";
    EXPECT_FALSE(window->eyeProtectionCloseTips()->isVisible());

    // By default: remembered on again.
    window->form()->btnEyeProtection->click();
    window->dialogCloseEyeProtection()->bottomCloseButton()->click();
    window->form()->btnEyeProtection->click();
    // The right button makes the tint the default: it saves 1 for open and empties the close key,
    // which would otherwise win at the next start.
    window->dialogEyeProtection()->rightButton()->click();
    EXPECT_TRUE(tinted());
    EXPECT_EQ(config()->loadKeyValue("DefaultEyeProtectionOpen"), "1");
    EXPECT_EQ(config()->loadKeyValue("DefaultEyeProtectionClose"), "");
}

TEST_F(EyeProtectionTest, OffersEmitOneSignalPerButtonAndTheirCloseButtonsNone)
{
    DialogEyeProtection on;
    Count left(&on, &DialogEyeProtection::signal_clickedBtnLeft);
    Count right(&on, &DialogEyeProtection::signal_clickedBtnRight);
    on.show();
    // The close button puts the dialog away without a choice, so neither signal may come. It is
    // shown again afterwards for the next click.
    on.closeButton()->click();
    EXPECT_EQ(left.count() + right.count(), 0);
    EXPECT_FALSE(on.isVisible());
    on.show();
    on.rightButton()->click();
    EXPECT_EQ(right.count(), 1);
    EXPECT_EQ(left.count(), 0);
    EXPECT_FALSE(on.isVisible());
    EXPECT_EQ(on.size(), QSize(470, 380));

    DialogCloseEyeProtection off;
    Count closed(&off, &DialogCloseEyeProtection::signal_close);
    off.show();
    off.topCloseButton()->click();
    EXPECT_EQ(closed.count(), 0);
    off.show();
    off.bottomCloseButton()->click();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(off.isVisible());
}

TEST_F(EyeProtectionTest, TipsCountFiveTicksDownAndAnEarlyCloseEmitsNothing)
{
    DialogEyeProtectionOpen open;
    // Five ticks of 5 ms make the countdown about 25 ms long instead of five seconds.
    open.setTickInterval(5);
    Count openClosed(&open, &DialogEyeProtectionOpen::siganl_close);
    open.setTimer();
    open.show();
    EXPECT_TRUE(waitUntil([&] { return openClosed.count() == 1; }, 2000));
    EXPECT_FALSE(open.isVisible()) << "closed before the signal";
    // The timer is gone once the countdown has ended; setTimer() makes a new one for the next run.
    EXPECT_EQ(open.countdownTimer(), nullptr);

    DialogEyeProtectionClose close;
    close.setTickInterval(20);
    Count closeClosed(&close, &DialogEyeProtectionClose::signal_close);
    close.setTimer();
    close.show();
    close.close();
    // Five ticks of 20 ms would be over after 100 ms. Waiting 150 ms while events run therefore
    // shows that the early close has stopped the countdown.
    waitUntil([] { return false; }, 150);
    EXPECT_EQ(closeClosed.count(), 0);
    close.setTimer(); // starts again from five with a new timer
    close.show();
    ASSERT_NE(close.countdownTimer(), nullptr);
    EXPECT_EQ(close.remainingTicks(), 5);
    EXPECT_TRUE(waitUntil([&] { return closeClosed.count() == 1; }, 2000));
}

TEST_F(EyeProtectionTest, TipsAndGuideFollowTheMainWindowBelowTheCaption)
{
    restart("", "", "");
    window->setGeometry(100, 80, 1000, 700);
    window->show();
    QCoreApplication::processEvents();
    window->move(160, 120);
    QCoreApplication::processEvents();
    // The geometry is read back rather than taken from the move, since the platform may place the
    // window differently.
    const QRect g = window->geometry();
    const int right = g.x() + g.width() - 1;
    const int caption = window->form()->caption->height();
    ASSERT_GT(caption, 0);
    EXPECT_EQ(window->beginnerGuide()->pos(), QPoint(right - 8 - 240 + 1, g.top() + caption));
    // For a window at x = 160 and 1000 wide, right is 1159 and this tip starts at 968. It sits 10
    // pixels higher than the caption's lower edge, the off tip 7.
    EXPECT_EQ(window->eyeProtectionOpenTips()->pos(), QPoint(right - 191, g.top() + caption - 10));
    EXPECT_EQ(window->eyeProtectionCloseTips()->pos(), QPoint(right - 207, g.top() + caption - 7));

    window->resize(900, 650);
    QCoreApplication::processEvents();
    const QRect r = window->geometry();
    // A resize moves the right edge without moving the window, and the tip has to follow that too:
    // at x = 160 and 900 wide it starts at 868.
    EXPECT_EQ(window->eyeProtectionOpenTips()->x(), r.x() + r.width() - 1 - 191);
}

// A large window brings the classroom's top-right buttons up under the caption: the tips go left of them.
TEST_F(EyeProtectionTest, TipsCoverNoButtonOfTheContent)
{
    restart("", "", "");
    window->setGeometry(100, 80, 1000, 700);
    window->show();
    QCoreApplication::processEvents();
    const int caption = window->form()->caption->height();
    QPushButton row(window.get());
    // Covers x 800 to 989 of the window, where the on tip would otherwise start at 808.
    row.setGeometry(1000 - 200, caption + 20, 190, 48);
    row.show();
    QPushButton hidden(window.get());
    // Never shown. If it counted, the tips would have to end left of x = 740 instead of 800.
    hidden.setGeometry(1000 - 260, caption + 20, 40, 48);
    // The move makes the window place its tips again, now with the buttons there.
    window->move(120, 90);
    QCoreApplication::processEvents();

    const QRect button(row.mapToGlobal(QPoint(0, 0)), row.size());
    for (QWidget* tip : { static_cast<QWidget*>(window->eyeProtectionOpenTips()),
             static_cast<QWidget*>(window->eyeProtectionCloseTips()) }) {
        const QRect area(tip->pos(), tip->size());
        EXPECT_FALSE(area.intersects(button)) << area.x() << "," << area.y();
        EXPECT_EQ(area.right(), button.left() - 5) << "right beside the buttons, a hidden one does not count";
    }
    // The tip gives way sideways only; its height below the caption is the usual one.
    EXPECT_EQ(window->eyeProtectionOpenTips()->y(), window->geometry().top() + caption - 10);
}

// A picture of the tinted screen with the on tip below the caption: LUMO_SHOTS_DIR=<folder> under xvfb-run.
TEST_F(EyeProtectionTest, ScreenshotOfTheTintAndTheOnTip)
{
    if (!std::getenv("LUMO_SHOTS_DIR") || !std::getenv("DISPLAY"))
        GTEST_SKIP() << "LUMO_SHOTS_DIR or DISPLAY not set";
    restart("1", "1", "");
    window->setGeometry(120, 60, 1200, 760);
    window->show();
    // Leaves time for everything to be painted, but stays well within the five seconds of the on
    // tip.
    waitUntil([] { return false; }, 1500);
    const QString path = QString::fromLocal8Bit(std::getenv("LUMO_SHOTS_DIR")) + "/mainwindow_eye_protection.png";
    // Takes the root window, because the tint and the tip reach beyond the main window and a grab
    // of that alone would not show the tinted screen.
    EXPECT_EQ(QProcess::execute("import", { "-window", "root", path }), 0);
}
