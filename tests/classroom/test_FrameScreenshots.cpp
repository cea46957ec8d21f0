// Pictures of the classroom frames for a visual check: runs only when LUMO_SHOTS_DIR names a folder.
#include "FrameEnteringNARoom.h"
#include "FrameNARoomCrashed.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

void shoot(QWidget& frame, const QString& name)
{
    const QString folder = QString::fromLocal8Bit(std::getenv("LUMO_SHOTS_DIR"));
    frame.resize(900, 550);
    frame.show();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 150) // a few frames of the animation
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(frame.grab().save(folder + "/" + name + ".png"));
}

} // namespace

TEST(FrameScreenshots, EnteringAndCrashed)
{
    if (!std::getenv("LUMO_SHOTS_DIR"))
        GTEST_SKIP() << "LUMO_SHOTS_DIR not set";
    QDir().mkpath(QString::fromLocal8Bit(std::getenv("LUMO_SHOTS_DIR")));
    QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC")));
    FrameEnteringNARoom entering;
    shoot(entering, "FrameEnteringNARoom-waiting");
    entering.enterNARoomFailed(104, QString());
    shoot(entering, "FrameEnteringNARoom-failed");
    FrameNARoomCrashed crashed;
    shoot(crashed, "FrameNARoomCrashed");
}
