// Pictures of the update dialogs for a visual check: runs only when LUMO_SHOTS_DIR names a folder
// (run this program with --gtest_filter=UpdateScreenshots.* under Xvfb).
#include "DialogUpdate.h"
#include "DialogUpdateCanceled.h"
#include "DialogUpdated.h"
#include "DialogUpdating.h"
#include "ScreenshotSupport.h"
#include "TempHome.h"

#include <CLocalLog.h>

#include <QApplication>
#include <QDir>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>

TEST(UpdateScreenshots, EachUpdateDialog)
{
    if (!std::getenv("LUMO_SHOTS_DIR"))
        GTEST_SKIP() << "LUMO_SHOTS_DIR not set";
    TempHome home;
    QDir().mkpath(QString::fromLocal8Bit(std::getenv("LUMO_SHOTS_DIR")));
    // The font belongs to the application, so it is kept for the end of the test. It is changed
    // before the first dialog is built, so that the dialogs take it up.
    const QFont previous = QApplication::font();
    QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC")));
    {
        DialogUpdate dialog;
        dialog.setUpdateMessage("2.4.0", "");
        shootDialog(dialog, "DialogUpdate");
    }
    {
        DialogUpdate dialog;
        // Same version as above; the two pictures differ by the forced form of the prompt.
        dialog.setForceUpdateMessage("2.4.0", "");
        shootDialog(dialog, "DialogUpdate-force");
    }
    {
        DialogUpdate dialog;
        dialog.setSystemPackageMessage("2.4.0");
        shootDialog(dialog, "DialogUpdate-system");
    }
    {
        qint64 ms = QDateTime::currentMSecsSinceEpoch();
        DialogUpdating::setClockForTests([&ms] { return QDateTime::fromMSecsSinceEpoch(ms); });
        DialogUpdating dialog;
        dialog.setForceUpdate(false);
        dialog.ResetUpdateProgress();
        // Ten seconds after the reset the three-second hold is over. 12 of 30 MiB then show as 40
        // percent and 13 M / 31 M, with 18432 KB left at 850 KB/s, roughly 21 s.
        ms += 10000;
        dialog.UpdateProgress(30LL << 20, 12LL << 20, 850 << 10);
        shootDialog(dialog, "DialogUpdating");
        // The lambda refers to ms, which ends with this block.
        DialogUpdating::setClockForTests(nullptr);
    }
    {
        DialogUpdated dialog;
        shootDialog(dialog, "DialogUpdated");
    }
    {
        DialogUpdateCanceled dialog;
        shootDialog(dialog, "DialogUpdateCanceled");
    }
    QApplication::setFont(previous);
    CLocalLog::PureInstance();
}
