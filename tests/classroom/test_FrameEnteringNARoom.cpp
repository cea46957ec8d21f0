/*
 * Checks the frame shown while a classroom is being entered: it starts with a running animation, a
 * non-zero error code brings up the failure texts and the exit button, and code 0 takes them away
 * again.
 */
#include "FrameEnteringNARoom.h"

#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <gtest/gtest.h>

TEST(FrameEnteringNARoom, StartsWaitingWithTheAnimation)
{
    FrameEnteringNARoom frame;
    frame.show();
    EXPECT_FALSE(frame.findChild<QPushButton*>("btnExitRoom")->isVisible());
    EXPECT_FALSE(frame.findChild<QLabel*>("lblFailedTip")->isVisible());
    EXPECT_FALSE(frame.findChild<QLabel*>("lblErrorCode")->isVisible());
    EXPECT_TRUE(frame.findChild<QLabel*>("loading")->isVisible());
    ASSERT_TRUE(frame.waitingAnimation()->isValid());
    EXPECT_EQ(frame.waitingAnimation()->state(), QMovie::Running);
    EXPECT_GT(frame.waitingAnimation()->frameCount(), 1);
    EXPECT_EQ(frame.findChild<QLabel*>("loadingGif")->movie(), frame.waitingAnimation());
}

TEST(FrameEnteringNARoom, FailureShowsTheCodeAndZeroClearsIt)
{
    FrameEnteringNARoom frame;
    frame.show();
    auto* back = frame.findChild<QPushButton*>("btnExitRoom");
    auto* tip = frame.findChild<QLabel*>("lblFailedTip");
    auto* code = frame.findChild<QLabel*>("lblErrorCode");
    // Two failures in a row show that the later code replaces the earlier one. The message passed
    // along does not reach the tip, whose text is fixed.
    for (int err : { 104, 101 }) {
        frame.enterNARoomFailed(err, "not shown");
        EXPECT_TRUE(back->isVisible());
        EXPECT_TRUE(tip->isVisible());
        EXPECT_EQ(tip->text(), "哎呀......进教室失败, 点击");
        EXPECT_EQ(code->text(), QString("错误码: %1").arg(err));
        EXPECT_TRUE(code->isVisible());
    }
    frame.enterNARoomFailed(0, "ignored");
    EXPECT_FALSE(back->isVisible());
    EXPECT_FALSE(tip->isVisible());
    EXPECT_FALSE(code->isVisible());
    EXPECT_TRUE(tip->text().isEmpty());
    EXPECT_TRUE(code->text().isEmpty());

    // The signal is emitted directly, so the hidden state of the button plays no part. Each click
    // is passed on; the frame does not hold back a repeated exit.
    int exits = 0;
    QObject::connect(&frame, &FrameEnteringNARoom::signal_exitNARoom, [&] { ++exits; });
    emit back->clicked(false);
    emit back->clicked(false);
    EXPECT_EQ(exits, 2);
}
