// Pictures of the classroom's chat panel, notices, star effect and project picture for a visual check: runs only
// when LUMO_SHOTS_DIR names a folder (scripts/screenshots-dialogs sets it and runs this under Xvfb).
#include "DialogForceQuitRoom.h"
#include "DialogRoomUserKickOff.h"
#include "ScreenshotSupport.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

class ClassWidgetScreenshots : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!std::getenv("LUMO_SHOTS_DIR"))
            GTEST_SKIP() << "LUMO_SHOTS_DIR not set";
        QDir().mkpath(QString::fromLocal8Bit(std::getenv("LUMO_SHOTS_DIR")));
        m_font = QApplication::font();
        QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC")));
    }
    void TearDown() override { QApplication::setFont(m_font); }

    static QString folder() { return QString::fromLocal8Bit(std::getenv("LUMO_SHOTS_DIR")); }

    QFont m_font;
};

} // namespace

TEST_F(ClassWidgetScreenshots, Notices)
{
    {
        DialogForceQuitRoom dialog;
        dialog.setText(QStringLiteral("本节课已结束，感谢你的参与"));
        shootDialog(dialog, "DialogForceQuitRoom-one-line");
    }
    {
        DialogForceQuitRoom dialog;
        dialog.setText(QStringLiteral("由于网络原因老师已离开教室，本节课将由学校重新安排，请留意短信通知"));
        shootDialog(dialog, "DialogForceQuitRoom-two-lines");
    }
    {
        DialogRoomUserKickOff dialog;
        shootDialog(dialog, "DialogRoomUserKickOff");
    }
}
