// Pictures of the update dialogs for a visual check: runs only when LUMO_SHOTS_DIR names a folder
// (run this program with --gtest_filter=UpdateScreenshots.* under Xvfb).
#include "DialogUpdate.h"
#include "DialogUpdateCanceled.h"
#include "DialogUpdated.h"
#include "DialogUpdating.h"
#include "TempHome.h"

#include <CLocalLog.h>

#include <QApplication>
#include <QDir>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

void shoot(CDialogBase& dialog, const QString& name)
{
    const QString folder = QString::fromLocal8Bit(std::getenv("LUMO_SHOTS_DIR"));
    dialog.show();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    const QPixmap picture = dialog.grab();
    QImage canvas(picture.size() + QSize(60, 60), QImage::Format_ARGB32);
    canvas.fill(QColor(0xB8, 0xBD, 0xC2));
    QPainter p(&canvas);
    p.drawPixmap(30, 30, picture);
    p.end();
    ASSERT_TRUE(canvas.save(folder + "/" + name + ".png")) << name.toStdString();
    dialog.close();
}

} // namespace

TEST(UpdateScreenshots, EachUpdateDialog)
{
    if (!std::getenv("LUMO_SHOTS_DIR"))
        GTEST_SKIP() << "LUMO_SHOTS_DIR not set";
    TempHome home;
    QDir().mkpath(QString::fromLocal8Bit(std::getenv("LUMO_SHOTS_DIR")));
    const QFont previous = QApplication::font();
    QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC")));
    {
        DialogUpdate dialog;
        dialog.setUpdateMessage("2.4.0", "");
        shoot(dialog, "DialogUpdate");
    }
    {
        DialogUpdate dialog;
        dialog.setForceUpdateMessage("2.4.0", "");
        shoot(dialog, "DialogUpdate-force");
    }
    {
        qint64 ms = QDateTime::currentMSecsSinceEpoch();
        DialogUpdating::setClockForTests([&ms] { return QDateTime::fromMSecsSinceEpoch(ms); });
        DialogUpdating dialog;
        dialog.setForceUpdate(false);
        dialog.ResetUpdateProgress();
        ms += 10000;
        dialog.UpdateProgress(30LL << 20, 12LL << 20, 850 << 10);
        shoot(dialog, "DialogUpdating");
        DialogUpdating::setClockForTests(nullptr);
    }
    {
        DialogUpdated dialog;
        shoot(dialog, "DialogUpdated");
    }
    {
        DialogUpdateCanceled dialog;
        shoot(dialog, "DialogUpdateCanceled");
    }
    QApplication::setFont(previous);
    CLocalLog::PureInstance();
}
