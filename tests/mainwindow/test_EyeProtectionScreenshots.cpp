// Pictures of the settings panel and the eye-protection offers for a visual check: runs only when LUMO_SHOTS_DIR
// names a folder (run this program with --gtest_filter=PeripheryScreenshots.* under Xvfb).
#include "CLocalLog.h"
#include "DialogCloseEyeProtection.h"
#include "DialogEyeProtection.h"
#include "SettingPanelDialog.h"
#include "TempHome.h"

#include <QApplication>
#include <QDir>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

void shoot(QDialog& dialog, const QString& name)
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

TEST(PeripheryScreenshots, SettingPanelAndEyeProtectionOffers)
{
    if (!std::getenv("LUMO_SHOTS_DIR"))
        GTEST_SKIP() << "LUMO_SHOTS_DIR not set";
    TempHome home;
    QDir().mkpath(QString::fromLocal8Bit(std::getenv("LUMO_SHOTS_DIR")));
    const QFont previous = QApplication::font();
    QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC")));
    {
        SettingPanelDialog panel(nullptr);
        shoot(panel, "SettingPanelDialog");
    }
    {
        DialogEyeProtection on;
        shoot(on, "DialogEyeProtection");
    }
    {
        DialogCloseEyeProtection off;
        shoot(off, "DialogCloseEyeProtection");
    }
    QApplication::setFont(previous);
    CLocalLog::PureInstance();
}
