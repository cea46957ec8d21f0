/*
 * Runs the clear-cache dialog modally and checks its three settable texts and its two ways out:
 * the continue button accepts, the window's close button rejects.
 */
#include "CGroupPushButton.h"
#include "DialogEnsureClearCache.h"
#include "WindowHandler.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

int runWith(CDialogBase& dialog, std::function<void()> action)
{
    // The action must be queued before exec, which blocks until the dialog ends.
    QTimer::singleShot(0, &dialog, action);
    return dialog.exec();
}

} // namespace

TEST(DialogEnsureClearCache, ContinueAcceptsCloseRejects)
{
    DialogEnsureClearCache dialog;
    dialog.setNoticeText("关闭后将不再提醒，是否继续？");
    dialog.setTipsText("Tips：可在设置中重新打开");
    dialog.setButtonText("关闭");
    EXPECT_EQ(dialog.findChild<QLabel*>("label_4")->text(), "关闭后将不再提醒，是否继续？");
    EXPECT_EQ(dialog.findChild<QLabel*>("label_5")->text(), "Tips：可在设置中重新打开");
    auto* button = dialog.findChild<QPushButton*>("btn_continue");
    EXPECT_EQ(button->text(), "关闭");

    int accepted = 0;
    QObject::connect(&dialog, &QDialog::accepted, [&] { ++accepted; });
    EXPECT_EQ(runWith(dialog, [button] { emit button->clicked(false); }), 1);
    EXPECT_EQ(accepted, 1);
    CGroupPushButton* close = dialog.windowHandler()->closeBtn();
    // The same dialog is run a second time, so its first result must not carry over. The accepted
    // count stays at 1 after the close.
    EXPECT_EQ(runWith(dialog, [close] { emit close->clicked(false); }), 0);
    EXPECT_EQ(accepted, 1);
}
