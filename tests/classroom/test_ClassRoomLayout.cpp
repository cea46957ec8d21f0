/*
 * Checks where the class room screen puts its areas for given window sizes, and what a freshly
 * built form shows. The layout tests call setWidgetPosition themselves and compare whole
 * rectangles, so rounding and minimum sizes are pinned to the pixel. The remaining tests read the
 * texts, start pages and hidden parts of an untouched screen and close the project tip once. The
 * screen is never shown here, so visibility is read with isHidden or isVisibleTo.
 */
#include "CCameraMaskWidget.h"
#include "ChatBox.h"
#include "ClassRoomFixture.h"
#include "ForbidTheme.h"
#include "ProjectDemoPopWidget.h"
#include "RemoteCameraMaskWidget.h"

#include <QPushButton>

namespace {

// One window size with the rectangles expected for it. The chat rectangle is used twice, for the
// chat box and for the rounded area drawn behind it, and the student rectangle also for the camera
// mask.
struct LayoutCase
{
    QSize window;
    QRect slides, teacher, student, chat;
    QSize content;
};

class ClassRoomLayout : public ClassRoomFixture, public ::testing::WithParamInterface<LayoutCase>
{
};

} // namespace

TEST_P(ClassRoomLayout, PlacesTheAreasForTheWindowSize)
{
    const LayoutCase& c = GetParam();
    room->resize(c.window);
    // Called directly because Qt holds back the resize event of a widget that is not shown; resize
    // alone would not place anything yet.
    room->setWidgetPosition(c.window);
    EXPECT_EQ(form()->stackedPPTWidget->geometry(), c.slides);
    EXPECT_EQ(form()->stackedWidgetRemoteVideo->geometry(), c.teacher);
    EXPECT_EQ(form()->stackedWidgetLocalVideo->geometry(), c.student);
    EXPECT_EQ(room->chatBox()->geometry(), c.chat);
    EXPECT_EQ(form()->contentWidget->size(), c.content);
    EXPECT_EQ(form()->widgetMainArea->roundedRect(), c.chat);
    // The masks cover the videos; the content is centred when it is narrower than the window.
    EXPECT_EQ(room->cameraMask()->geometry(), c.student);
    // Both sides are measured inside a margin of 10. QRect::right() is the last column inside,
    // hence the extra 1. At width 1149 the content of 1025 leaves 1149 - 20 - 1025 = 104, or 52 on
    // each side; at 1046 one pixel is left over, so a difference of 1 is allowed.
    const int left = form()->contentWidget->x() - 10;
    const int right = room->width() - 10 - form()->contentWidget->geometry().right() - 1;
    EXPECT_LE(std::abs(left - right), 1);
    EXPECT_EQ(form()->PPTWidget->pptSize(), c.slides.size());
    EXPECT_EQ(form()->PPTProjectDemo->pptSize(), c.slides.size());
}

// The rows at height 560 sit on both sides of each threshold. From 1034 to 1035 the slides grow
// from 493 to 494 while the chat stays at 259; from 1035 to 1045 only the chat widens, to 269; at
// 1046 the content stays at 1025 and the spare pixel goes to the margins.
INSTANTIATE_TEST_SUITE_P(WorkedExamplesAndThresholds, ClassRoomLayout,
    ::testing::Values(
        // The two worked examples.
        LayoutCase { { 1149, 560 }, { 0, 0, 494, 371 }, { 500, 0, 242, 182 }, { 500, 189, 242, 182 },
            { 752, 4, 269, 363 }, { 1025, 500 } },
        LayoutCase { { 1440, 900 }, { 0, 0, 760, 570 }, { 770, 0, 370, 279 }, { 770, 291, 370, 279 },
            { 1154, 4, 262, 562 }, { 1420, 699 } },
        // At height 560: a rest of 265 takes the narrow branch, 266 and 276 fill the width, 277 centres.
        LayoutCase { { 1034, 560 }, { 0, 0, 493, 370 }, { 499, 0, 242, 181 }, { 499, 189, 242, 181 },
            { 751, 4, 259, 362 }, { 1014, 499 } },
        LayoutCase { { 1035, 560 }, { 0, 0, 494, 371 }, { 500, 0, 242, 182 }, { 500, 189, 242, 182 },
            { 752, 4, 259, 363 }, { 1015, 500 } },
        LayoutCase { { 1045, 560 }, { 0, 0, 494, 371 }, { 500, 0, 242, 182 }, { 500, 189, 242, 182 },
            { 752, 4, 269, 363 }, { 1025, 500 } },
        LayoutCase { { 1046, 560 }, { 0, 0, 494, 371 }, { 500, 0, 242, 182 }, { 500, 189, 242, 182 },
            { 752, 4, 269, 363 }, { 1025, 500 } },
        // Too small for the chrome and the block: every size stops at 0.
        LayoutCase { { 200, 150 }, { 0, 0, 0, 0 }, { -1, 0, 1, 0 }, { -1, 0, 1, 0 }, { 3, 4, 173, 0 }, { 180, 129 } }));

TEST_F(ClassRoomFixture, ProjectTipCentredUnderTheSlidesOrAtTheirLeftEdge)
{
    // K is the slide width of 494 less the tip's width, and a positive K is halved: 100 gives 50.
    // Integer division turns -1 into 0 by itself but -3 into -1, so only the last case proves that
    // the offset stops at 0.
    const struct
    {
        int tipWidth;
        int offset; // from the slide area's left edge
    } cases[] = { { 394, 50 }, { 495, 0 }, { 497, 0 } }; // K = 100, -1, -3
    for (const auto& c : cases) {
        room->projectDemoTip()->setFixedWidth(c.tipWidth);
        room->setWidgetPosition(room->size());
        // The tip is placed in the room's coordinates while the slides lie deeper in the form, so
        // the point has to be mapped. It lies on the last row of the slides; adding 2 leaves one
        // free row between them and the tip.
        const QPoint below
            = form()->stackedPPTWidget->mapTo(room.get(), QPoint(0, form()->stackedPPTWidget->height() - 1));
        EXPECT_EQ(room->projectDemoTip()->pos(), below + QPoint(c.offset, 2)) << c.tipWidth;
    }
}

TEST_F(ClassRoomFixture, NoSlidePageCentresItsMessagesAndReloadButton)
{
    // This window size gives slides of 494 x 371, the numbers used below.
    room->setWidgetPosition(QSize(1149, 560));
    CustomNoPPTWidget* page = form()->noPPTWidget;
    for (QLabel* label : { page->m_noClassLabel, page->m_loadingLabel, page->m_errorLabel })
        EXPECT_EQ(label->geometry(), QRect(167, 230, 160, 22)); // ((494 - 160) / 2, trunc(371 * 0.62))
    // Centred like the labels: (494 - 120) / 2 = 187.
    EXPECT_EQ(page->m_reloadButton->geometry(), QRect(187, 280, 120, 40));
    // The page is not on screen, so isVisible would be false; isVisibleTo tells whether the label
    // would show together with its page.
    EXPECT_TRUE(page->m_noClassLabel->isVisibleTo(page));
    EXPECT_EQ(page->m_noClassLabel->text(), QStringLiteral("课程还没有开始哦~"));
}

TEST_F(ClassRoomFixture, FormTextsObjectsAndStartPages)
{
    EXPECT_EQ(room->objectName(), "ClassRoom");
    EXPECT_EQ(room->windowTitle(), "Form");
    EXPECT_EQ(form()->label_2->text(), "Theme");
    EXPECT_EQ(form()->label->text(), "Switch");
    EXPECT_EQ(form()->labelHelp->text(), "Help");
    EXPECT_EQ(form()->labelRefresh->text(), "Refresh");
    EXPECT_EQ(form()->labelClass->text(), "Lesson");
    EXPECT_EQ(form()->labelLevel->text(), "Level");
    EXPECT_EQ(form()->labelUnit->text(), "Unit");
    EXPECT_TRUE(form()->pushButtonHelp->text().isEmpty());
    EXPECT_EQ(form()->stackedPPTWidget->currentWidget(), form()->noPPTWidget);
    EXPECT_EQ(form()->stackedWidgetRemoteVideo->currentWidget(), form()->remoteDefault);
    EXPECT_EQ(form()->stackedWidgetLocalVideo->currentWidget(), form()->localDefault);
    EXPECT_TRUE(form()->remoteDefault->isTeacher());
    EXPECT_FALSE(form()->localDefault->isTeacher());
    // isHidden reports the part's own hidden state, which still tells parts apart while the whole
    // screen is unshown.
    EXPECT_TRUE(form()->helpInfoWidget->isHidden());
    EXPECT_TRUE(room->projectDemoTip()->isHidden());
    EXPECT_FALSE(room->projectDemoTip()->isEnabled());
    EXPECT_TRUE(room->remoteCameraMask()->isHidden());
    EXPECT_TRUE(room->forbidTheme()->isHidden());
    EXPECT_EQ(form()->labelClass->font().pixelSize(), 28);
    EXPECT_EQ(form()->labelLevel->font().pixelSize(), 20);
    EXPECT_TRUE(form()->pushButtonSwitch->styleSheet().contains("button_switch.png"));
    EXPECT_TRUE(form()->pushButtonSwitch->styleSheet().contains("qproperty-iconSize: 25px 26px;"));
    EXPECT_TRUE(form()->pushButtonRefresh->styleSheet().contains("qproperty-iconSize: 24px 24px;"));
}

TEST_F(ClassRoomFixture, ProjectTipClosedStaysClosed)
{
    // The tip starts hidden and disabled, so without these two steps the checks below would hold
    // before the click. Enabling also matters for the click: a disabled parent disables its
    // children, and click() does nothing on a disabled button.
    room->projectDemoTip()->setEnabled(true); // as the project picture shows it
    room->projectDemoTip()->show();
    room->projectDemoTip()->closeButton()->click();
    EXPECT_TRUE(room->projectDemoTip()->isHidden());
    // Closing also clears the enabled state that was set above, not just the visibility.
    EXPECT_FALSE(room->projectDemoTip()->isEnabled());
    EXPECT_TRUE(signallingtest::qosMessages("app_click").contains("close_PPTProjectDemoTipsWidget"));
}
