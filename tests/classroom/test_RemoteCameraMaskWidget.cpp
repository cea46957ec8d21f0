/*
 * Checks the teacher's name tag that lies over the remote video. The first test sets a short and a
 * long name and verifies that the backdrop follows the label's width. The second builds the same
 * tag from two plain labels and compares the grabbed pictures pixel by pixel over several
 * background colours.
 */
#include "RemoteCameraMaskWidget.h"

#include "WidgetPaint.h"

#include <QApplication>
#include <QLabel>
#include <gtest/gtest.h>

TEST(RemoteCameraMaskWidget, BackdropFitsTheName)
{
    RemoteCameraMaskWidget mask(nullptr);
    mask.resize(231, 171);
    mask.show();
    for (const QString& name : { QStringLiteral("Ms Li"), QStringLiteral("<i>A much longer teacher name</i>") }) {
        mask.setTeacherName(name);
        EXPECT_EQ(mask.teacherName(), name);
        const QLabel* label = mask.nameLabel();
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_EQ(label->height(), 18);
        // The label has 11 pixels on each side, hence 22; its 18 pixels of height plus 8 make a
        // backdrop of 26.
        EXPECT_EQ(mask.backdrop()->geometry(), QRect(16, 13, label->width() + 22, label->height() + 8));
        QApplication::processEvents();
        EXPECT_EQ(label->geometry().topLeft(), QPoint(11, 3));
    }
}

// Over every frame only the backdrop paints a background; the tag looks as a backdrop label with a transparent name
// label over it.
TEST(RemoteCameraMaskWidget, OnlyTheBackdropPaintsABackground)
{
    ColourBackdrop video, plain;
    auto* mask = new RemoteCameraMaskWidget(&video);
    mask->setTeacherName(QStringLiteral("Ms. Lumo"));
    auto* backdrop = new QLabel(&plain);
    auto* name = new QLabel(mask->teacherName(), backdrop);
    backdrop->setStyleSheet(QStringLiteral("background-color: rgba(0, 0, 0, 0.3);border-radius: 11px;"));
    name->setStyleSheet(QStringLiteral("color: white;font: 14px;font-weight: 500;background: transparent;"));
    name->setFont(mask->nameLabel()->font());
    for (ColourBackdrop* b : { &video, &plain }) {
        b->resize(231, 60);
        b->show();
    }
    mask->resize(video.size());
    QApplication::processEvents();
    // The geometry is copied after the pending events have run, so the two tags can differ in
    // painting alone.
    backdrop->setGeometry(mask->backdrop()->geometry());
    name->setGeometry(mask->nameLabel()->geometry());
    // The backdrop's background is its picture's; the name's would be a second one.
    EXPECT_FALSE(mask->nameLabel()->testAttribute(Qt::WA_StyledBackground));
    // Over black the translucent black backdrop changes nothing, which leaves just the name's
    // pixels to compare; the lighter colours bring out the backdrop.
    for (const QColor& colour : { QColor(40, 120, 200), QColor(250, 250, 250), QColor(0, 0, 0) }) {
        video.colour = plain.colour = colour;
        EXPECT_EQ(video.grab().toImage(), plain.grab().toImage()) << colour.name().toStdString();
    }
}
