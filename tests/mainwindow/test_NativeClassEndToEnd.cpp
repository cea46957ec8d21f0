// A native class from the main window to the room and back: the real classroom screen, the real brenzosdk over
// our simulated SDK, and the demo school's classroom service and signalling endpoint on 127.0.0.1.
#include "NativeClassFixture.h"

#include <QDir>
#include <QProcess>

#include <cstdlib>

using NativeClassEndToEnd = NativeClassFixture;

TEST_F(NativeClassEndToEnd, OwnLineClassEntersWithCode100AndLeavesToTheMainView)
{
    window->resize(1280, 760);
    window->show();
    ASSERT_TRUE(enter("1v1", ClassroomService::ownLineClass()));
    EXPECT_TRUE(events("app_ui_enterRoomResult").contains("code:100"));
    EXPECT_EQ(endpoint.connectionCount(), 1);
    EXPECT_TRUE(window->classRoom()->isInClass());
    // In class for a moment: the picture for review under a real display.
    if (const char* shots = std::getenv("LUMO_SHOTS_DIR")) {
        QDir().mkpath(QString::fromLocal8Bit(shots));
        waitUntil([] { return false; }, 2500);
        const QString path = QString::fromLocal8Bit(shots) + "/classroom_in_class.png";
        if (!std::getenv("DISPLAY") || QProcess::execute("import", { "-window", "root", path }) != 0)
            window->grab().save(path);
    }
    leave();
    EXPECT_TRUE(waitUntil([this] { return endpoint.connectionCount() == 0; }));
}

TEST_F(NativeClassEndToEnd, VendorLineClassEntersWithCode0)
{
    ASSERT_TRUE(enter("dby", ClassroomService::vendorLineClass()));
    EXPECT_TRUE(events("app_ui_enterRoomResult").contains("code:0"));
    EXPECT_EQ(endpoint.connectionCount(), 0);
    leave();
}
