/*
 * Checks that the crash frame keeps the class data it was given and hands it back, in the same
 * order, when reload is clicked.
 */
#include "FrameNARoomCrashed.h"

#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <gtest/gtest.h>

TEST(FrameNARoomCrashed, ReloadSendsTheStoredClass)
{
    FrameNARoomCrashed frame;
    EXPECT_EQ(frame.findChild<QLabel*>("label")->text(), "抱歉,教室出错了!");
    auto* reload = frame.findChild<QPushButton*>("btn_reload");
    ASSERT_NE(reload, nullptr);
    EXPECT_EQ(reload->text(), "重新加载");

    QList<QStringList> sent;
    QObject::connect(&frame, &FrameNARoomCrashed::signal_reEnterNAClassRoom,
        [&](QString type, QString user, QString cls, QString auth) {
            sent << QStringList { type, user, cls, auth };
        });
    // A click without stored data still sends the signal, so a receiver has to cope with four
    // empty texts.
    emit reload->clicked(false); // before any info: four empty texts
    frame.setClassRoomInfo("na", "u1", "c9", "Bearer x");
    emit reload->clicked(false);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0], QStringList({ "", "", "", "" }));
    EXPECT_EQ(sent[1], QStringList({ "na", "u1", "c9", "Bearer x" }));
}
