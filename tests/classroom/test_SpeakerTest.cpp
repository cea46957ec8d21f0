/*
 * Checks the speaker test: the level view with its dots and bars, the settings page, the remote
 * check dialog and the sound player behind them. Pictures are compared by painting a view into an
 * image, while the playing logic is followed through player signals and lines in the local log.
 * Some tests emit the player's signals by hand to fix their order, and others load the real sound
 * module and wait for what it reports. The module path is static, so the fixture resets it after
 * each test.
 */
#include "CGroupPushButton.h"
#include "CLocalLog.h"
#include "DialogRemoteCheckSpeaker.h"
#include "GetTestMP3Path.h"
#include "ResourceNames.h"
#include "SettingSpeaker.h"
#include "TempHome.h"
#include "Ui_DialogRemoteCheckSpeaker.h"
#include "ViewInSettingSpeaker.h"
#include "WidgetPaint.h"
#include "WindowHandler.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <gtest/gtest.h>

#include <functional>

namespace {

class SpeakerTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        SoundPlayer::setModulePath(QString());
        CLocalLog::PureInstance();
    }

    // The log's lines containing text, in order.
    QStringList logLines(const QString& text)
    {
        // The log is read back from its file, so lines still held in memory have to be written out
        // first.
        CLocalLog::ShareInstance()->flush();
        QFile file(CLocalLog::ShareInstance()->logPathFileName());
        QStringList lines;
        // A log file that cannot be opened counts as having no lines.
        if (file.open(QIODevice::ReadOnly))
            for (const QString& line : QString::fromUtf8(file.readAll()).split('\n'))
                if (line.contains(text))
                    lines << line.trimmed();
        return lines;
    }

    // Turns the loop for the full time, for checks that something does not happen; waitFor()
    // returns as soon as its condition holds.
    void runLoop(int ms)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    static bool waitFor(const std::function<bool()>& done, int ms = 10000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < ms)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        // Asks once more instead of reporting a timeout, so a condition met during the last turn
        // still counts.
        return done();
    }

    TempHome home;
};

const QColor kDot(0xB7, 0xBF, 0xC5);

} // namespace

TEST_F(SpeakerTest, TestSoundLiesInTheBundlesResources)
{
    EXPECT_EQ(GetTestMP3Path(), QApplication::applicationDirPath() + "/../Resources/web/media/audio_test.mp3");
    EXPECT_TRUE(QFile::exists(LUMO_BUNDLE_DIR "/Resources/web/media/audio_test.mp3"));
}

TEST_F(SpeakerTest, IdleViewDrawsTheRowOfDots)
{
    ViewInSettingSpeaker view;
    view.resize(310, 90);
    QImage out = paintWidget(view);
    const QVector<int> xs = ViewInSettingSpeaker::columns(310);
    ASSERT_EQ(xs.size(), 49);
    for (int i = 0; i < 49; ++i) {
        // The spacing of 6.2 is cut to whole pixels for each column separately, so the error does
        // not add up: 5, 11, 17 and so on to 302 for the last one.
        ASSERT_EQ(xs[i], static_cast<int>(5.2 + 6.2 * i)) << i;
        // A dot is 2 x 2 pixels at rows 77 and 78. Two opposite corners are sampled here, and the
        // clear pixels around it below.
        for (const QPoint p : { QPoint(xs[i], 77), QPoint(xs[i] + 1, 78) })
            EXPECT_EQ(out.pixelColor(p), kDot) << i;
        EXPECT_EQ(out.pixelColor(xs[i] + 2, 77).alpha(), 0) << i;
    }
    EXPECT_EQ(out.pixelColor(xs[0], 76).alpha(), 0);
    EXPECT_EQ(out.pixelColor(xs[0], 79).alpha(), 0);

    // Narrower than 100: a dot every 2 pixels from x = 1, so the dots join into one line.
    const QVector<int> narrow = ViewInSettingSpeaker::columns(80);
    // The list keeps its 49 entries even where they no longer fit: the last is 97 in a view 80
    // wide.
    for (int i = 0; i < 49; ++i)
        EXPECT_EQ(narrow[i], 1 + 2 * i);
    view.resize(80, 90);
    out = paintWidget(view);
    for (int x = 0; x < 80; ++x)
        EXPECT_EQ(out.pixelColor(x, 77) == kDot, x >= 1) << x;
}

TEST_F(SpeakerTest, PlayingViewDrawsBarsInTheirColumns)
{
    ViewInSettingSpeaker view;
    view.resize(310, 90);
    view.start();
    EXPECT_TRUE(view.isPlaying());
    EXPECT_TRUE(view.isTimerRunning());
    const QVector<int> xs = ViewInSettingSpeaker::columns(310);
    int barPixels = 0;
    for (int pass = 0; pass < 5; ++pass) {
        const QImage out = paintWidget(view);
        // Stops above row 77, where the dots begin, so any painted pixel found here belongs to a
        // bar.
        for (int y = 0; y < 77; ++y) {
            for (int x = 0; x < 310; ++x) {
                if (out.pixelColor(x, y).alpha() == 0)
                    continue;
                ++barPixels;
                // A bar is as wide as a dot, covering its column and the pixel to the right.
                EXPECT_TRUE(xs.contains(x) || xs.contains(x - 1)) << x << "," << y;
                EXPECT_GE(y, 11);
                EXPECT_LE(y, 73);
            }
        }
    }
    // Summed over the five paints; it keeps the loop above from passing on a view that drew no
    // bars at all.
    EXPECT_GT(barPixels, 1000);

    // A view 26 pixels high has no room for bars: only the dots.
    view.resize(310, 26);
    const QImage flat = paintWidget(view);
    for (int y = 0; y < 26; ++y) {
        for (int x = 0; x < 310; ++x) {
            const QColor c = flat.pixelColor(x, y);
            EXPECT_TRUE(c.alpha() == 0 || c == kDot) << x << "," << y;
        }
    }
    view.stop();
    EXPECT_FALSE(view.isPlaying());
    EXPECT_FALSE(view.isTimerRunning());
    EXPECT_EQ(view.player(), nullptr);
}

TEST_F(SpeakerTest, TwoClicksEndIdleAndStopPlaySoundStops)
{
    SettingSpeaker page;
    EXPECT_EQ(page.size(), QSize(530, 270));
    auto* button = page.findChild<QPushButton*>("pushButton_playMP3");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(page.playText()->text(), "开始试听");
    // Emitting the signal runs the connected slot at once, without a shown window or a mouse
    // event.
    emit button->clicked(false);
    EXPECT_TRUE(page.levelView()->isPlaying());
    EXPECT_EQ(page.playText()->text(), "停止");
    EXPECT_TRUE(page.playIcon()->styleSheet().contains(ResourceNames::SpeakerRectangle));
    emit button->clicked(false);
    EXPECT_FALSE(page.levelView()->isPlaying());
    EXPECT_FALSE(page.levelView()->isTimerRunning());
    EXPECT_EQ(page.playText()->text(), "开始试听");
    EXPECT_EQ(page.playIcon()->styleSheet(), QString("border-image: url(%1)").arg(ResourceNames::SpeakerTriangle));
    const QStringList clicks = logLines("on_pushButton_playMP3_clicked");
    ASSERT_EQ(clicks.size(), 2);
    // The line records the state before the click takes effect, so the click that starts the sound
    // logs 0 and the one that stops it logs 1.
    EXPECT_TRUE(clicks[0].endsWith("isPlaying = 0")) << clicks[0].toStdString();
    EXPECT_TRUE(clicks[1].endsWith("isPlaying = 1")) << clicks[1].toStdString();

    page.stopPlaySound(); // idle: nothing happens
    // The one line comes from the second click; stopping an idle page adds none.
    EXPECT_EQ(logLines("try_speaker:stop").size(), 1);
    emit button->clicked(false);
    page.stopPlaySound(); // leaving the tab while it plays
    EXPECT_FALSE(page.levelView()->isPlaying());
    EXPECT_EQ(page.playText()->text(), "开始试听");
}

TEST_F(SpeakerTest, ASoundThatCannotPlayIsNotReplayed)
{
    ASSERT_FALSE(QFile::exists(GetTestMP3Path())); // the test program has no bundle around it
    ViewInSettingSpeaker view;
    view.start();
    ASSERT_TRUE(view.player()->hasModule());
    // The missing file's error comes from the module's player.
    EXPECT_TRUE(waitFor([&] { return logLines("try_speaker:error = 1").size() == 1; }));
    // Gives a replay the time to happen. If the error led to another start, the state lines
    // counted next would keep growing.
    runLoop(300);
    EXPECT_LE(logLines("try_speaker:stateChanged").size(), 2);
    EXPECT_TRUE(view.isPlaying()); // flag and animation follow start and stop only
    EXPECT_TRUE(view.isTimerRunning());
    view.stop();
}

TEST_F(SpeakerTest, ReplaysOnlyAfterTheEnd)
{
    ViewInSettingSpeaker view;
    view.start();
    SoundPlayer* player = view.player();
    ASSERT_NE(player, nullptr);
    // A stop that is not the end of the sound does not replay.
    emit player->stateChanged(SoundPlayer::StoppedState);
    // The replay is put off to a later turn of the event loop, so the loop is turned twice before
    // the count is read.
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(view.replayCount(), 0);
    // The end of the sound replays it on a later turn of the loop.
    emit player->mediaStatusChanged(SoundPlayer::EndOfMedia);
    emit player->stateChanged(SoundPlayer::StoppedState);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(view.replayCount(), 1);
    // After a media error it stays stopped, even at an end.
    emit player->error(SoundPlayer::ResourceError);
    emit player->error(SoundPlayer::ResourceError);
    emit player->mediaStatusChanged(SoundPlayer::EndOfMedia);
    emit player->stateChanged(SoundPlayer::StoppedState);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(view.replayCount(), 1);
    // The second error in a row is not logged again.
    EXPECT_EQ(logLines("try_speaker:error").size(), 1);
    // A stop() between the end and the replay wins.
    view.start();
    // Fetched again because start() may have replaced the player; signals from an old one would
    // prove nothing.
    player = view.player();
    emit player->mediaStatusChanged(SoundPlayer::EndOfMedia);
    emit player->stateChanged(SoundPlayer::StoppedState);
    view.stop();
    QApplication::processEvents();
    QApplication::processEvents();
    // Still the 1 from before: start() does not reset the count, and the pending replay was
    // dropped by stop().
    EXPECT_EQ(view.replayCount(), 1);
}

TEST_F(SpeakerTest, CheckDialogPlaysAndAnswersOnce)
{
    // The expected number of answers for each way out: closing the dialog is neither a yes nor a
    // no.
    const struct
    {
        const char* control;
        int ok, cancel;
    } cases[] = { { "btn_ok", 1, 0 }, { "btn_cancel", 0, 1 }, { "close", 0, 0 } };
    for (const auto& c : cases) {
        DialogRemoteCheckSpeaker dialog;
        EXPECT_EQ(dialog.size(), QSize(620, 390));
        EXPECT_EQ(dialog.form()->btn_ok->text(), "是");
        EXPECT_EQ(dialog.form()->btn_cancel->text(), "否");
        EXPECT_FALSE(dialog.form()->label_speaker->isPlaying());
        // The sound is started from the event loop and not in the constructor, so the view is idle
        // until this turn.
        QApplication::processEvents();
        EXPECT_TRUE(dialog.form()->label_speaker->isPlaying()) << c.control;
        int ok = 0, cancel = 0;
        QObject::connect(&dialog, &DialogRemoteCheckSpeaker::signal_clickedBtnOk, [&] { ++ok; });
        QObject::connect(&dialog, &DialogRemoteCheckSpeaker::signal_clickedBtnCancel, [&] { ++cancel; });
        dialog.show();
        // The title bar's close button belongs to the window handler, so it is reached through
        // that and not by object name.
        QPushButton* button = QString(c.control) == "close" ? dialog.windowHandler()->closeBtn()
                                                            : dialog.findChild<QPushButton*>(c.control);
        ASSERT_NE(button, nullptr);
        emit button->clicked(false);
        // Compares exact counts, so an answer signalled twice fails as well as a missing one.
        EXPECT_EQ(ok, c.ok) << c.control;
        EXPECT_EQ(cancel, c.cancel) << c.control;
        EXPECT_FALSE(dialog.isVisible()) << c.control;
    }
}

TEST_F(SpeakerTest, TheSoundModulePlaysTheBundlesSoundsToTheirEnd)
{
    for (const char* file : { "/web/media/audio_test.mp3", "/web/effects/star1/sound.mp3" }) {
        SoundPlayer player;
        ASSERT_TRUE(player.hasModule());
        QStringList events;
        QObject::connect(
            &player, &SoundPlayer::stateChanged, [&](SoundPlayer::State s) { events << QString("state %1").arg(s); });
        QObject::connect(&player, &SoundPlayer::mediaStatusChanged,
            [&](SoundPlayer::MediaStatus s) { events << QString("status %1").arg(s); });
        QObject::connect(
            &player, &SoundPlayer::error, [&](SoundPlayer::Error e) { events << QString("error %1").arg(e); });
        player.setMedia(QStringLiteral(LUMO_BUNDLE_DIR "/Resources") + file);
        player.setVolume(100);
        player.play();
        // An error also ends the wait, so a broken module fails at once with its events printed
        // instead of using up the timeout.
        EXPECT_TRUE(waitFor([&] { return events.contains("state 0") || events.join(' ').contains("error"); }))
            << file << ": " << events.join(", ").toStdString();
        // Playing first; the end of the media, then the stop; no error.
        ASSERT_GE(events.size(), 3) << file;
        EXPECT_EQ(events.filter("state").value(0), "state 1") << file;
        // The end of the media has to come before the stop. ViewInSettingSpeaker replays on that
        // order, which ReplaysOnlyAfterTheEnd emits by hand.
        EXPECT_EQ(events.mid(events.size() - 2), QStringList({ "status 7", "state 0" }))
            << file << ": " << events.join(", ").toStdString();
    }
}

TEST_F(SpeakerTest, AModuleThatCannotLoadFailsAsMediaWithoutService)
{
    const QString text = home.path() + "/not-a-library.so";
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("text") == 4);
    file.close();
    // Three ways to fail: no file at the path, a file that is not a library, and a library that
    // the build supplies for this test.
    const QString modules[] = { home.path() + "/missing.so", text, QStringLiteral(LUMO_LIBRARY_WITHOUT_FACTORY) };
    int failures = 0;
    int errors = 0;
    for (const QString& path : modules) {
        // Set before the view creates its player, which is when the path matters.
        SoundPlayer::setModulePath(path);
        ViewInSettingSpeaker view;
        for (int round = 0; round < 2; ++round) {
            view.start();
            EXPECT_FALSE(view.player()->hasModule());
            // The log grows through the whole test, so the expected number rises with every round
            // and reaches six after three modules of two rounds.
            ++errors;
            EXPECT_TRUE(waitFor([&] {
                return logLines("try_speaker:error = 5 The sound module could not be loaded").size() == errors;
            })) << path.toStdString();
            view.stop();
        }
        const QStringList lines = logLines("sound module not loaded");
        // Loading is tried and logged once for a path, although both rounds report a playing
        // error: three lines in the end against six errors.
        ASSERT_EQ(lines.size(), ++failures) << "one line per module, not per sound: " << path.toStdString();
        EXPECT_TRUE(lines.last().contains(path)) << lines.last().toStdString();
        EXPECT_EQ(view.replayCount(), 0);
    }
}
