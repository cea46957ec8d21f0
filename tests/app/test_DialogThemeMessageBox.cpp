/*
 * Checks the countdown of the theme message box in real time, but with ticks of 10 ms instead of
 * one second. The tests pump the Qt event loop themselves until a condition holds, since the
 * countdown does not move without it. Together they show that the countdown runs through to 0
 * once, and that closing the dialog by its button does not stop it.
 */
#include "DialogThemeMessageBox.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>

#include <functional>
#include <gtest/gtest.h>

namespace {

class ThemeMessageBoxTest : public ::testing::Test
{
protected:
    // The interval is static and so shared by all dialogs; it has to be set before a test
    // constructs one and put back afterwards.
    void SetUp() override { DialogThemeMessageBox::setTickIntervalMs(10); }
    void TearDown() override { DialogThemeMessageBox::setTickIntervalMs(1000); }

    // Spins the event loop until the condition holds or two seconds have passed.
    static bool waitFor(const std::function<bool()>& condition)
    {
        QElapsedTimer clock;
        clock.start();
        while (!condition() && clock.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Asked once more, so a condition that came true in the last round still counts after the
        // time is up.
        return condition();
    }
};

} // namespace

TEST_F(ThemeMessageBoxTest, CountsDownFromConstructionAndFinishesOnce)
{
    DialogThemeMessageBox dialog;
    auto* count = dialog.findChild<QLabel*>("lblCount");
    ASSERT_NE(count, nullptr);
    // Starts with the text present before show(), which is how "5" gets into the list.
    QStringList shown { count->text() };
    int finished = 0;
    QObject::connect(&dialog, &DialogThemeMessageBox::signal_countdownFinish, [&] {
        ++finished;
        EXPECT_FALSE(dialog.isVisible()); // closed before the signal
    });
    dialog.show();
    ASSERT_TRUE(waitFor([&] {
        // The condition doubles as a recorder: it runs between rounds of event processing and adds
        // the label's text when it has changed.
        if (shown.last() != count->text())
            shown << count->text();
        return finished > 0;
    }));
    EXPECT_EQ(shown, QStringList({ "5", "4", "3", "2", "1", "0" }));
    // It does not start again.
    QElapsedTimer idle;
    idle.start();
    // 80 ms is room for eight more ticks, so a timer left running would show up as a second signal
    // or a changed label.
    while (idle.elapsed() < 80)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(count->text(), "0");
}

TEST_F(ThemeMessageBoxTest, ButtonClosesButTheCountdownStillEnds)
{
    DialogThemeMessageBox dialog;
    dialog.setText("已为你切换到新的教室主题");
    EXPECT_EQ(dialog.findChild<QLabel*>("tips")->text(), "已为你切换到新的教室主题");
    int clicked = 0, finished = 0;
    QObject::connect(&dialog, &DialogThemeMessageBox::signal_clickedBtn, [&] { ++clicked; });
    QObject::connect(&dialog, &DialogThemeMessageBox::signal_countdownFinish, [&] { ++finished; });
    dialog.show();
    emit dialog.findChild<QPushButton*>("btn")->clicked(false);
    EXPECT_EQ(clicked, 1);
    EXPECT_FALSE(dialog.isVisible());
    // The click closes the dialog at once without ending the countdown; that signal still comes
    // later, from the hidden dialog.
    EXPECT_EQ(finished, 0);
    EXPECT_TRUE(waitFor([&] { return finished == 1; }));
}

TEST(ThemeMessageBoxInterval, DefaultIsOneSecond)
{
    EXPECT_EQ(DialogThemeMessageBox::tickIntervalMs(), 1000);
}
