/*
 * Checks the placeholder picture shown in a camera's place: its photo, name label and online pill
 * for a student and for a teacher. Each test builds its own widget, drives it through the setters
 * and reads the child widgets back, so the tests share no state. The widget is never shown, hence
 * visibility is asked with isVisibleTo(). Exact positions are checked at a size of 231 x 191, and
 * the pill's background is checked by painting the widget into an image and comparing pixels.
 */
#include "CustomStudentPhotoWidget.h"
#include "LocalCameraDefaultWidget.h"
#include "ResourceNames.h"
#include "WidgetPaint.h"

#include <QFrame>
#include <QLabel>
#include <gtest/gtest.h>

TEST(LocalCameraDefaultWidget, NameFontScalesWithAFloorOfTen)
{
    LocalCameraDefaultWidget widget;
    const int statusSize = widget.statusLabel()->font().pixelSize();
    // The size is 20 pixels times the factor, but at least 10: 0.45 would give 9 and is raised to
    // 10, while 0.6 gives 12.
    for (const auto& c : { std::make_pair(0.4f, 10), { 0.45f, 10 }, { 0.6f, 12 }, { 1.0f, 20 }, { 1.5f, 30 } }) {
        widget.setNameAndOnlineFontSize(c.first);
        EXPECT_EQ(widget.nameLabel()->font().pixelSize(), c.second) << c.first;
    }
    // Scaling is for the name; the pill's text keeps the size it had at the start.
    EXPECT_EQ(widget.statusLabel()->font().pixelSize(), statusSize);
}

TEST(LocalCameraDefaultWidget, StudentNeverShowsNameOrPill)
{
    LocalCameraDefaultWidget widget;
    widget.resize(231, 191);
    widget.setStudentPhoto(true);
    EXPECT_EQ(widget.photo()->photoName(), ResourceNames::VideoBoy);
    widget.setStudentPhoto(false);
    EXPECT_EQ(widget.photo()->photoName(), ResourceNames::VideoGirl);
    // Goes offline, online and offline again, so that a change in either direction would be caught
    // bringing the pill back for a student.
    for (bool online : { false, true, false }) {
        widget.refreshOnlineStatus(online);
        widget.setTeacherName("Ms Li");
        // isVisible() would be false for any child of a widget that is not shown. isVisibleTo()
        // tells whether the label would appear if the widget were.
        EXPECT_FALSE(widget.nameLabel()->isVisibleTo(&widget));
        EXPECT_TRUE(widget.nameLabel()->text().isEmpty());
        EXPECT_FALSE(widget.statusFrame()->isVisibleTo(&widget)) << online;
    }
    // The photo: a square of 0.4 x height in the middle.
    EXPECT_EQ(widget.photo()->geometry(), QRect(77, 57, 76, 76));
}

TEST(LocalCameraDefaultWidget, OfflineTeacherShowsThePill)
{
    LocalCameraDefaultWidget widget;
    widget.resize(231, 191);
    widget.SetIsTeacher(true);
    EXPECT_EQ(widget.photo()->photoName(), ResourceNames::VideoTeacher);
    widget.setTeacherName("<b>Ms Li</b>");
    // The name is free text, so markup in it has to appear as typed and not be rendered.
    EXPECT_EQ(widget.nameLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(widget.nameLabel()->text(), "<b>Ms Li</b>");
    EXPECT_EQ(widget.nameLabel()->geometry(), QRect(13, 9, 231, 28));
    widget.refreshOnlineStatus(false);
    EXPECT_TRUE(widget.statusFrame()->isVisibleTo(&widget));
    EXPECT_EQ(widget.statusFrame()->pos(), QPoint(78, 143));
    EXPECT_EQ(widget.statusLabel()->text(), "不在线");
    EXPECT_TRUE(widget.statusDot()->styleSheet().contains("#F85415"));

    // The pill behind the frame: white at alpha 60 over the placeholder's fill.
    const QRect pill = widget.statusFrame()->geometry();
    widget.statusFrame()->hide(); // look at the backdrop alone
    widget.statusFrame()->setVisible(true);
    QImage out = paintWidget(widget);
    // One pixel below the pill's top edge at its middle, compared with a point of the placeholder
    // well to its left. Paint on top of the fill raises the alpha.
    const QColor inside = out.pixelColor(pill.center().x(), pill.top() + 1);
    const QColor fill = out.pixelColor(20, 100);
    EXPECT_GT(inside.alpha(), fill.alpha());

    widget.refreshOnlineStatus(true);
    EXPECT_FALSE(widget.statusFrame()->isVisibleTo(&widget));
    EXPECT_EQ(widget.statusLabel()->text(), "在线");
    EXPECT_TRUE(widget.statusDot()->styleSheet().contains("#FFFFFF"));
    out = paintWidget(widget);
    // The rectangle was saved while the pill was up; once the teacher is online the same pixel has
    // to be the bare fill again.
    EXPECT_EQ(out.pixelColor(pill.center().x(), pill.top() + 1), fill);

    // Marking a teacher again keeps the layout and sets the teacher's photo again.
    widget.photo()->setPhotoName("other");
    widget.SetIsTeacher(true);
    EXPECT_EQ(widget.photo()->photoName(), ResourceNames::VideoTeacher);
    widget.SetIsTeacher(false);
    EXPECT_FALSE(widget.nameLabel()->isVisibleTo(&widget));
}

TEST(LocalCameraDefaultWidget, OnlineTextVisibilityHidesFrameDotAndLabel)
{
    LocalCameraDefaultWidget widget;
    widget.SetIsTeacher(true);
    widget.refreshOnlineStatus(false);
    widget.setOnlineTextVisiable(false);
    EXPECT_FALSE(widget.statusFrame()->isVisibleTo(&widget));
    // isHidden() is true for a child that was hidden itself, not for one that merely sits in a
    // hidden parent, so dot and label must each have been switched off.
    EXPECT_TRUE(widget.statusDot()->isHidden());
    EXPECT_TRUE(widget.statusLabel()->isHidden());
    widget.setOnlineTextVisiable(true);
    EXPECT_TRUE(widget.statusLabel()->isVisibleTo(&widget));
}
