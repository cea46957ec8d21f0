// Pictures of the general dialogs for a visual check: runs only when LUMO_SHOTS_DIR names a folder
// (scripts/screenshots-dialogs sets it and runs this under Xvfb).
#include "DialogEnsureClearCache.h"
#include "DialogEnsureExist.h"
#include "DialogMessageBox.h"
#include "DialogThemeMessageBox.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Shows the dialog, lets it lay out and paint, and saves it over a dimmed main-window backdrop.
void shoot(CDialogBase& dialog, const QString& name)
{
    const QString folder = QString::fromLocal8Bit(std::getenv("LUMO_SHOTS_DIR"));
    dialog.show();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    const QPixmap picture = dialog.grab();
    QImage canvas(picture.size() + QSize(60, 60), QImage::Format_ARGB32);
    canvas.fill(QColor(0xE6, 0xEA, 0xED));
    QPainter p(&canvas);
    p.fillRect(canvas.rect(), QColor(0, 0, 0, 0x66));
    p.drawPixmap(30, 30, picture);
    p.end();
    ASSERT_TRUE(canvas.save(folder + "/" + name + ".png")) << name.toStdString();
    dialog.close();
}

} // namespace

TEST(DialogScreenshots, EachGeneralDialog)
{
    if (!std::getenv("LUMO_SHOTS_DIR"))
        GTEST_SKIP() << "LUMO_SHOTS_DIR not set";
    QDir().mkpath(QString::fromLocal8Bit(std::getenv("LUMO_SHOTS_DIR")));
    // The program's interface font (fonts-noto-cjk): Latin and Chinese from one family.
    const QFont previous = QApplication::font();
    QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC")));
    {
        DialogEnsureExist dialog;
        shoot(dialog, "DialogEnsureExist");
    }
    {
        DialogEnsureClearCache dialog;
        shoot(dialog, "DialogEnsureClearCache");
    }
    {
        DialogMessageBox dialog;
        dialog.setTitle("Help", "求助", "border-image: url(:/new/icon/image/messagebox/ico_question.png);");
        dialog.setText("老师正在赶来的路上，请稍等片刻", "也可以先检查一下摄像头和麦克风");
        dialog.setBtnText("取消", "确认");
        shoot(dialog, "DialogMessageBox");
    }
    {
        DialogMessageBox dialog;
        dialog.setTitle("Notice", "提示", "");
        dialog.setText("确定要离开教室吗？", "");
        dialog.setBtnText("", "确定");
        shoot(dialog, "DialogMessageBox-one-line");
    }
    {
        DialogThemeMessageBox dialog;
        dialog.setText("已为你切换到新的教室主题");
        shoot(dialog, "DialogThemeMessageBox");
    }
    QApplication::setFont(previous);
}
