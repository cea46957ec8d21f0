/*
 * Checks the popups that hang under a button of the classroom: the issue list with its ticks and
 * send button, the bubble they are drawn on, and the mode switch; a banner for a running request
 * is tested beside them. The fixture puts the anchor button at a known global spot, so positions
 * can be compared as plain numbers. Drawing is checked by single pixels of a grabbed image. In the
 * issue list, ticks feed the selection, the selection enables sending, and a status of 0 clears
 * both.
 */
#include "ClassHelpSendedTextTicker.h"
#include "ClassroomUiResources.h"
#include "DialogClassHelp.h"
#include "HelpButtonIssue.h"
#include "HelpInfoWidget.h"
#include "SignalCount.h"
#include "SwitchWidget.h"
#include "Ui_ClassHelp.h"
#include "Ui_SwitchWidget.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using Catalogue = std::map<QString, std::vector<ClassHelpIssue>>;

ClassHelpIssue issue(int id, const QString& text)
{
    ClassHelpIssue i;
    i.id = id;
    i.cnIssue = text;
    return i;
}

// What the rows of the issue list are, from the top.
QStringList rowKinds(DialogClassHelp& list)
{
    // The order of the tests below matters. An issue button has a label of its own, so it must be
    // recognised before the search for a label that marks a type row. What fits no kind becomes
    // "?" and makes the comparison fail.
    QStringList kinds;
    QVBoxLayout* layout = list.form()->helpsLayout;
    for (int i = 0; i < layout->count(); ++i) {
        QWidget* w = layout->itemAt(i)->widget();
        if (auto* button = qobject_cast<HelpButtonIssue*>(w))
            kinds << "issue " + button->label()->text();
        else if (w->styleSheet() == "background-color:#6A54A5;" && w->height() == 1)
            kinds << "line";
        else if (auto* type = w->findChild<QLabel*>())
            kinds << "type " + type->text();
        else if (w->maximumHeight() == 1 && w->styleSheet().isEmpty())
            kinds << "spacer";
        else
            kinds << "?";
    }
    return kinds;
}

// Looks the button up by its id property and returns null for an unknown id, so callers pass ids
// from the list they have just set.
HelpButtonIssue* issueButton(DialogClassHelp& list, int id)
{
    for (HelpButtonIssue* b : list.findChildren<HelpButtonIssue*>()) {
        if (b->property("id").toInt() == id)
            return b;
    }
    return nullptr;
}

class HelpPopups : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ClassroomUiResources::init();
        screen.setGeometry(0, 0, 1000, 600);
        anchor = new QPushButton(&screen);
        anchor->setGeometry(860, 20, 50, 50);
        screen.show();
        // The anchor's bottom-right pixel at global (900, 60).
        const QPoint corner = anchor->mapToGlobal(QPoint(anchor->width() - 1, anchor->height() - 1));
        // Shifts the anchor by the difference between the wanted and the actual corner, which
        // makes the result independent of where the window system placed the screen widget.
        anchor->move(anchor->pos() + QPoint(900, 60) - corner);
    }

    QWidget screen;
    QPushButton* anchor = nullptr;
};

} // namespace

TEST_F(HelpPopups, BubbleHangsUnderItsAnchorAndClosesWhenTheFocusLeaves)
{
    DialogClassHelp list(&screen, anchor);
    list.show();
    EXPECT_EQ(list.width(), 180);
    // The bubble's right edge lines up with the anchor's corner: 900 - 180 = 720. Its top is 41
    // pixels below the corner, 60 + 41 = 101.
    EXPECT_EQ(list.pos(), QPoint(720, 101));
    EXPECT_TRUE(list.isVisible());

    // Focus moving into the bubble keeps it open; anywhere else closes it.
    auto* field = new QLineEdit(&list);
    list.setFocus();
    field->setFocus();
    EXPECT_TRUE(list.isVisible());
    list.setFocus();
    // The event is sent by hand, so the check does not rely on the window system moving
    // activation. The focus goes to the screen first, because the bubble stays open while the
    // focus is inside it.
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    screen.setFocus();
    QApplication::sendEvent(&list, &out);
    EXPECT_FALSE(list.isVisible());

    // Without an anchor, showing the bubble leaves it where move() put it.
    DialogHelpBase loose(&screen, nullptr);
    loose.setFixedSize(180, 100);
    loose.move(33, 44);
    loose.show();
    EXPECT_EQ(loose.pos(), QPoint(33, 44));
}

TEST_F(HelpPopups, BubbleIsAPurplePanelWithARimAndATransparentCorner)
{
    DialogHelpBase bubble(&screen, anchor);
    bubble.setFixedSize(180, 120);
    bubble.show();
    // The conversion gives plain ARGB values, so colours and alpha can be compared without
    // premultiplication.
    const QImage shot = bubble.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(QColor(shot.pixel(90, 7)), QColor(160, 133, 235)) << "rim";
    EXPECT_EQ(QColor(shot.pixel(90, 60)), QColor(87, 59, 163)) << "body";
    EXPECT_EQ(qAlpha(shot.pixel(0, 0)), 0) << "corner";
    // The arrow stands 22 pixels from the right edge, above the panel: at x = 158 the rim is met
    // at y = 3 already, while at x = 90 it is at y = 7.
    EXPECT_EQ(QColor(shot.pixel(180 - 22, 3)), QColor(160, 133, 235)) << "arrow";
    EXPECT_EQ(QColor(shot.pixel(180 - 22, 11)), QColor(87, 59, 163)) << "inside the arrow";
}

TEST_F(HelpPopups, IssueListShowsTypesAndIssuesInOrderAndReloadsCleanly)
{
    DialogClassHelp list(&screen, anchor);
    list.setHelpIssueList(
        { { "B", { issue(5, "看不到老师") } }, { "A", { issue(3, "听不到"), issue(7, "<b>卡</b>") } } });
    // Types follow the order of the map's keys, so A precedes B. After the opening line, a type
    // adds its name and a spacer, and each issue adds itself and a line: 1 + (2 + 4) + (2 + 2) =
    // 11 rows.
    EXPECT_EQ(rowKinds(list),
        QStringList({ "line", "type A", "spacer", "issue 听不到", "line", "issue <b>卡</b>", "line", "type B", "spacer",
            "issue 看不到老师", "line" }));
    EXPECT_EQ(issueButton(list, 7)->label()->textFormat(), Qt::PlainText);
    EXPECT_EQ(issueButton(list, 7)->focusPolicy(), Qt::NoFocus);

    list.setHelpIssueList({ { "C", { issue(9, "其他") } } });
    EXPECT_EQ(rowKinds(list), QStringList({ "line", "type C", "spacer", "issue 其他", "line" }));
    // No events have run since the reload, so the old buttons must be gone when the call returns
    // and cannot wait for a deferred deletion.
    EXPECT_EQ(list.findChildren<HelpButtonIssue*>().size(), 1);
}

TEST_F(HelpPopups, SendIsEnabledExactlyWithATickWhileIdle)
{
    DialogClassHelp list(&screen, anchor);
    list.setHelpIssueList({ { "A", { issue(3, "听不到"), issue(7, "看不到") } } });
    QPushButton* send = list.form()->pushButtonSendHelp;
    QList<QMap<int, QString>> sent;
    QObject::connect(&list, &DialogClassHelp::signal_sendHelp, [&](QMap<int, QString> ids) { sent << ids; });

    EXPECT_FALSE(send->isEnabled());
    issueButton(list, 7)->click();
    issueButton(list, 3)->click();
    // The second click on 7 takes it out of the selection again, which leaves 3 alone to keep the
    // send button enabled.
    issueButton(list, 7)->click(); // unticked again
    EXPECT_EQ(list.selection(), (QMap<int, QString> { { 3, "听不到" } }));
    EXPECT_TRUE(send->isEnabled());
    EXPECT_EQ(issueButton(list, 3)->tickIcon()->styleSheet(), HelpButtonIssue::tickedStyleSheet());
    EXPECT_EQ(issueButton(list, 7)->tickIcon()->styleSheet(), HelpButtonIssue::helpIconStyleSheet());
    send->click();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0], list.selection());

    // Issue 3 is still ticked here, so it is the status alone that disables the button and
    // prevents a second request.
    list.setHelpStatus(1); // sending
    EXPECT_FALSE(send->isEnabled());
    list.setHelpStatus(0); // the result: nothing ticked
    EXPECT_TRUE(list.selection().isEmpty());
    EXPECT_FALSE(send->isEnabled());
    for (HelpButtonIssue* b : list.findChildren<HelpButtonIssue*>()) {
        EXPECT_FALSE(b->isChecked());
        EXPECT_EQ(b->tickIcon()->styleSheet(), HelpButtonIssue::helpIconStyleSheet());
    }
    // After the reset, the button's checked state and the selection have to agree; if one kept an
    // old tick, a single click would not produce exactly this selection.
    issueButton(list, 7)->click(); // one click ticks it again
    EXPECT_EQ(list.selection().keys(), QList<int> { 7 });
    EXPECT_TRUE(send->isEnabled());
}

TEST_F(HelpPopups, BannerIs48HighAndCanHideItsTextOnly)
{
    HelpInfoWidget banner(&screen);
    banner.resize(420, banner.height());
    banner.show();
    EXPECT_EQ(banner.height(), 48);
    EXPECT_EQ(banner.ticker()->width(), 304);
    banner.setLabelText(QStringLiteral("Teacher正在求助中:0.听不到"));
    EXPECT_EQ(banner.ticker()->text(), QStringLiteral("Teacher正在求助中:0.听不到"));
    // Hiding the text must not hide the banner or its icon, so all three are checked.
    banner.setTextTickerVisible(false);
    EXPECT_FALSE(banner.ticker()->isVisible());
    EXPECT_TRUE(banner.isVisible());
    EXPECT_TRUE(banner.iconLabel()->isVisible());

    const QImage shot = banner.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(QColor(shot.pixel(210, 1)), QColor(255, 194, 7)) << "rim";
    EXPECT_EQ(QColor(shot.pixel(30, 24)), QColor(255, 239, 212)) << "inside";
}

TEST_F(HelpPopups, CompatibleModeSwapsTheStylesAndAsksOnce)
{
    SwitchWidget popup(&screen, anchor);
    Count asked(&popup, &SwitchWidget::signal_pushButton_Flash);
    EXPECT_EQ(popup.form()->label->text(), "极速模式");
    EXPECT_EQ(popup.fastModeLabel()->styleSheet(), SwitchWidget::selectedStyleSheet());
    EXPECT_EQ(popup.compatibleModeLabel()->styleSheet(), SwitchWidget::unselectedStyleSheet());

    // The button for the other mode must neither ask for a switch nor change the styles; only the
    // Flash button does.
    popup.form()->pushButton_na->click(); // no action
    EXPECT_EQ(asked.count(), 0);
    popup.form()->pushButton_Flash->click();
    EXPECT_EQ(popup.form()->label->text(), "兼容模式");
    EXPECT_EQ(popup.fastModeLabel()->styleSheet(), SwitchWidget::unselectedStyleSheet());
    EXPECT_EQ(popup.compatibleModeLabel()->styleSheet(), SwitchWidget::selectedStyleSheet());
    EXPECT_EQ(asked.count(), 1);

    // Shown at its form's size under the switch button.
    popup.show();
    EXPECT_EQ(popup.size(), QSize(179, 142));
    // The same placement rule as for the issue list, with a width of 179: 900 - 179 = 721.
    EXPECT_EQ(popup.pos(), QPoint(900 - 179, 101));
}
