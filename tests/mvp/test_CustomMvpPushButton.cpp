/*
 * Sends press, release, enter and leave events straight to a CustomMvpPushButton and compares the
 * exact style sheet left after each one. QApplication::sendEvent handles an event before it
 * returns, so the checks can follow at once without an event loop running.
 */
#include "CustomMvpPushButton.h"

#include <QApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

TEST(CustomMvpPushButton, PressAndReleaseStyles)
{
    CustomMvpPushButton button;
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    button.resize(80, 30);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&button, &press);
    EXPECT_EQ(button.styleSheet(),
        "font-size: 16px;font-weight: 400;color:rgba(151,151,151,1);background-color: "
        "rgba(228,228,228,1);border: none;");
    // On a release the second button argument lists what is still held down, hence NoButton here
    // and LeftButton for the press.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&button, &release);
    EXPECT_EQ(button.styleSheet(),
        "font-size: 16px;font-weight: 400;color:rgba(116,116,116,1);background-color: "
        "rgba(228,228,228,1);border: none;");
    EXPECT_EQ(clicks, 1); // the push button's own handling still runs
}

TEST(CustomMvpPushButton, EnterAndLeaveStyles)
{
    CustomMvpPushButton button;
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&button, &enter);
    // Hovering shares its look with a finished click, so the expected text comes from
    // releasedStyle().
    EXPECT_EQ(button.styleSheet(), QString::fromLatin1(CustomMvpPushButton::releasedStyle()));
    EXPECT_FALSE(button.isFlat());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    EXPECT_EQ(button.styleSheet(), "font-size: 16px;font-weight: 400;color:rgba(135,135,135,1);border: none;");
    EXPECT_TRUE(button.isFlat());
}
