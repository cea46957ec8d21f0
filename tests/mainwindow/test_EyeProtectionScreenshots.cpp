// Pictures of the settings panel and the eye-protection offers for a visual check: runs only when LUMO_SHOTS_DIR
// names a folder (run this program with --gtest_filter=PeripheryScreenshots.* under Xvfb).
#include "CLocalLog.h"
#include "DialogBeginnerGuide.h"
#include "DialogCloseEyeProtection.h"
#include "DialogEyeProtection.h"
#include "DialogEyeProtectionClose.h"
#include "DialogEyeProtectionOpen.h"
#include "ScreenshotSupport.h"
#include "SettingPanelDialog.h"
#include "TempHome.h"

#include <QApplication>
#include <QDir>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>

TEST(PeripheryScreenshots, SettingPanelAndEyeProtectionOffers)
{
    // The skip returns from the test at once, so an ordinary run builds no dialog and leaves the
    // application font alone.
    if (!std::getenv("LUMO_SHOTS_DIR"))
        GTEST_SKIP() << "LUMO_SHOTS_DIR not set";
    TempHome home;
    QDir().mkpath(QString::fromLocal8Bit(std::getenv("LUMO_SHOTS_DIR")));
    // The application font belongs to the whole process, so it is kept here and put back at the
    // end for the tests that follow. The dialogs are built after the change, which lets their
    // layout use the new font.
    const QFont previous = QApplication::font();
    QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC")));
    {
        // Each dialog has its own block, so it is destroyed before the next one is built and
        // before the font goes back.
        SettingPanelDialog panel(nullptr);
        shootDialog(panel, "SettingPanelDialog");
    }
    {
        DialogEyeProtection on;
        shootDialog(on, "DialogEyeProtection");
    }
    {
        DialogCloseEyeProtection off;
        shootDialog(off, "DialogCloseEyeProtection");
    }
    {
        DialogEyeProtectionOpen tip(nullptr);
        shootDialog(tip, "DialogEyeProtectionOpen");
    }
    {
        DialogEyeProtectionClose tip(nullptr);
        shootDialog(tip, "DialogEyeProtectionClose");
    }
    {
        DialogBeginnerGuide guide(nullptr);
        shootDialog(guide, "DialogBeginnerGuide");
    }
    QApplication::setFont(previous);
    CLocalLog::PureInstance();
}
