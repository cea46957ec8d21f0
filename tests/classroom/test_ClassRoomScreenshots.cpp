// Pictures of the classroom screen for a visual check: runs only when LUMO_SHOTS_DIR names a folder.
#include "ClassRoomFixture.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>

#include <cstdlib>

// Fills a classroom screen with sample titles and three posted stars, then saves a PNG of it at
// each of two window sizes; the only check is that the saves succeed.
TEST_F(ClassRoomFixture, ClassRoomScreenshots)
{
    if (!std::getenv("LUMO_SHOTS_DIR"))
        GTEST_SKIP() << "LUMO_SHOTS_DIR not set";
    const QString folder = QString::fromLocal8Bit(std::getenv("LUMO_SHOTS_DIR"));
    QDir().mkpath(folder);
    QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC")));
    room = std::make_unique<ClassRoom>();
    form()->labelClass->setText(QStringLiteral("Animals on the Farm"));
    form()->labelLevel->setText(QStringLiteral("Level 2"));
    form()->labelUnit->setText(QStringLiteral("Unit 5"));
    for (int i = 0; i < 3; ++i) {
        // On the heap because postEvent takes ownership: the queue deletes the event once it is
        // delivered.
        auto* star = new StarEvent;
        star->added = true;
        QCoreApplication::postEvent(room.get(), star);
    }
    room->show();
    for (const QSize size : { QSize(1149, 560), QSize(1440, 900) }) {
        room->resize(size);
        QElapsedTimer clock;
        clock.start();
        // Events run for 200 ms after each resize, so the queued stars and the new layout are
        // handled before the grab.
        while (clock.elapsed() < 200)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        // The first size gives ClassRoom-1149x560.png.
        const QString name = QStringLiteral("%1/ClassRoom-%2x%3.png").arg(folder).arg(size.width()).arg(size.height());
        ASSERT_TRUE(room->grab().save(name)) << name.toStdString();
    }
}
