// The system quit request: a modal dialog of ours ends the process at once; any other modal window takes the
// normal path, which closes the windows without asking.
#include "AppGlobals.h"
#include "CDialogBase.h"
#include "ClientApplication.h"
#include "TempHome.h"

#include <QDialog>
#include <gtest/gtest.h>

TEST(ClientApplicationDeathTest, QuitWithAModalDialogOfOursEndsTheProcessWithCodeZero)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempHome home;
    EXPECT_EXIT(
        {
            CDialogBase dialog;
            dialog.setWindowModality(Qt::ApplicationModal);
            dialog.show();
            ClientApplication::sharedApplication()->terminate();
            std::_Exit(7); // not reached
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(ClientApplication, QuitWithAnotherModalWindowClosesTheWindowsWithoutAsking)
{
    TempHome home;
    g_IsAppWillBeForceTerminated = false;
    QDialog dialog;
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    ASSERT_TRUE(dialog.isVisible());
    ClientApplication::sharedApplication()->terminate();
    EXPECT_TRUE(g_IsAppWillBeForceTerminated.load());
    EXPECT_FALSE(dialog.isVisible());
    g_IsAppWillBeForceTerminated = false;
}
