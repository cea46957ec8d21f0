/*
 * Drives the real message box through its public setters and checks the widgets behind it, found
 * by object name. The first test feeds pairs of texts and compares what each label shows, its
 * style sheet and its place in the layout. The second shows the dialog and checks which title and
 * button widgets hide when given empty text. The last runs the dialog modally and ends it through
 * a button signal, so it needs the event loop that exec() starts.
 */
#include "DialogMessageBox.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// The dialog must stay the first member: members are initialised in declaration order, and the
// pointers below are looked up in it.
struct Box
{
    DialogMessageBox dialog;
    QLabel* first = dialog.findChild<QLabel*>("label_first");
    QLabel* second = dialog.findChild<QLabel*>("label_second");
    QVBoxLayout* layout = dialog.findChild<QVBoxLayout*>("verticalLayout");

    // The alignment belongs to the layout item, not to the label, so it is read through the
    // label's index in the layout.
    Qt::Alignment placement(QLabel* label) const { return layout->itemAt(layout->indexOf(label))->alignment(); }
};

} // namespace

TEST(DialogMessageBox, SetTextSplitsAndAligns)
{
    // 24 Chinese characters and then 6 Latin ones, so a cut after 24 falls exactly before
    // "ABCDEF".
    const QString thirty = "一二三四五六七八九十一二三四五六七八九十一二三四ABCDEF";
    ASSERT_EQ(thirty.size(), 30);
    // A carriage return further in ends the first line and moves to the second label with the
    // rest, whatever the length. One at index 0 does not split: "\r" plus 26 characters makes 27,
    // cut after 24 into "\r" plus 23, which leaves 3.
    const struct
    {
        const char* name;
        QString first, second;
        QString shownFirst, shownSecond;
    } cases[] = {
        { "30 characters", thirty, "。", thirty.left(24), "ABCDEF。" },
        { "24 characters stay", thirty.left(24), "", thirty.left(24), "" },
        { "25 characters split", thirty.left(25), "", thirty.left(24), thirty.mid(24, 1) },
        { "carriage return at 5", "第一部分\r\n其余", "", "第一部分", "\r\n其余" },
        { "carriage return at 0", "\r" + thirty.left(26), "", "\r" + thirty.left(23), thirty.mid(23, 3) },
        { "both empty", "", "", "", "" },
    };
    for (const auto& c : cases) {
        Box box;
        box.dialog.setText(c.first, c.second);
        EXPECT_EQ(box.first->text(), c.shownFirst) << c.name;
        EXPECT_EQ(box.second->text(), c.shownSecond) << c.name;
        if (c.shownSecond.isEmpty()) {
            EXPECT_EQ(box.placement(box.first), Qt::AlignHCenter) << c.name;
            EXPECT_EQ(box.first->styleSheet(), "font: 18px; color:#596876;margin-top:15px") << c.name;
            EXPECT_EQ(box.second->styleSheet(), "font: 18px; color:#596876;") << c.name;
        } else {
            EXPECT_EQ(box.placement(box.first), Qt::AlignLeft) << c.name;
            EXPECT_EQ(box.placement(box.second), Qt::AlignLeft) << c.name;
            EXPECT_EQ(box.first->styleSheet(), "font: 18px; color:#596876;margin-left:64px;") << c.name;
        }
    }
}

TEST(DialogMessageBox, TitleAndButtonsHideWhenEmpty)
{
    Box box;
    auto* left = box.dialog.findChild<QPushButton*>("btn_left");
    auto* right = box.dialog.findChild<QPushButton*>("btn_right");
    // isVisible() is false for any child of a hidden window, so the dialog has to be shown before
    // the checks mean anything.
    box.dialog.show();
    box.dialog.setBtnText("", "确定");
    EXPECT_FALSE(left->isVisible());
    EXPECT_TRUE(right->isVisible());
    EXPECT_EQ(right->text(), "确定");
    box.dialog.setTitle("Help", "", "");
    EXPECT_TRUE(box.dialog.findChild<QLabel*>("mainTitle")->isVisible());
    EXPECT_FALSE(box.dialog.findChild<QLabel*>("secondTitle")->isVisible());
    EXPECT_FALSE(box.dialog.findChild<QWidget*>("ico")->isVisible());
    box.dialog.setTitle("Help", "求助", "border-image: url(:/new/icon/image/messagebox/ico_question.png);");
    EXPECT_TRUE(box.dialog.findChild<QWidget*>("ico")->isVisible());
    EXPECT_TRUE(box.dialog.findChild<QLabel*>("secondTitle")->isVisible());
}

TEST(DialogMessageBox, ButtonsSignalAndCloseWithResultZero)
{
    for (const char* name : { "btn_left", "btn_right" }) {
        DialogMessageBox dialog;
        int leftClicks = 0, rightClicks = 0;
        QObject::connect(&dialog, &DialogMessageBox::signal_clickedBtnLeft, [&] { ++leftClicks; });
        QObject::connect(&dialog, &DialogMessageBox::signal_clickedBtnRight, [&] { ++rightClicks; });
        auto* button = dialog.findChild<QPushButton*>(name);
        // Queued before exec() and delivered by the loop exec() starts; emitted directly here, the
        // click would come before the dialog runs.
        QTimer::singleShot(0, &dialog, [button] { emit button->clicked(false); });
        EXPECT_EQ(dialog.exec(), 0) << name;
        EXPECT_EQ(leftClicks, QString(name) == "btn_left" ? 1 : 0);
        EXPECT_EQ(rightClicks, QString(name) == "btn_right" ? 1 : 0);
        EXPECT_FALSE(dialog.isVisible());
    }
}
